#pragma once

#include <QString>
#include <QWidget>

class OperateVideoWidget;
class QLabel;
class QVBoxLayout;

namespace Ui {
// The panel's form: a title, an introduction and the layout holding them.
struct AdjustCoordinateAxisWidgetClass {
  QVBoxLayout* mainLayout = nullptr;
  QLabel* labTitle = nullptr;
  QLabel* labIntro = nullptr;
  void setupUi(QWidget* widget);
  void retranslateUi(QWidget* widget);
};
}  // namespace Ui

// The hint panel of the coordinate step, floating over the 3-D view, with a
// link to its demonstration.
class AdjustCoordinateAxisWidget : public QWidget {
  Q_OBJECT

 public:
  explicit AdjustCoordinateAxisWidget(QWidget* parent = nullptr);
  ~AdjustCoordinateAxisWidget() override;

 signals:
  void triggerOnOperateVideoPlay(QString playFileName);

 private slots:
  void onPlayVideoLinkClicked();

 private:
  Ui::AdjustCoordinateAxisWidgetClass* m_ui = nullptr;
  OperateVideoWidget* m_videoLink = nullptr;
};
