#pragma once

#include <QString>

#include "widgets/FramelessDialog.h"

class PopupTitleBarWidget;
class QWebChannel;
class QWebEngineView;
class WebCore;

// Where and how a case is submitted: the server's option page; the dialog
// then submits the case itself and ends with 1.
class CreateOptionFramelessWidget : public FramelessDialog {
  Q_OBJECT

 public:
  explicit CreateOptionFramelessWidget(QWidget* parent = nullptr);
  ~CreateOptionFramelessWidget() override;

  void LoadCreateCaseOption(const QString& caseId);
  QWebEngineView* GetView() const { return m_view; }
  WebCore* GetWebCore() const { return m_webCore; }

 private slots:
  void slot_ok_clicked(QString caseId, int createOption, int selectedDesignCenter);
  void slot_cancel_clicked();

 private:
  PopupTitleBarWidget* m_titleBar;
  QWebEngineView* m_view;
  WebCore* m_webCore;
  QWebChannel* m_channel;
  QString m_caseId;
};
