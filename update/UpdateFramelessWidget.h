#pragma once

#include "widgets/FramelessWindow.h"

namespace update {

class UpdateService;
class UpdateTitleBarWidget;

// The 900 x 100 strip "更新进度 update progress": title bar and the service.
class UpdateFramelessWidget : public FramelessWindow {
  Q_OBJECT

 public:
  explicit UpdateFramelessWidget(QWidget* parent = nullptr);
  UpdateService* Service() const { return m_service; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  UpdateTitleBarWidget* m_titleBar = nullptr;
  UpdateService* m_service = nullptr;
};

}  // namespace update
