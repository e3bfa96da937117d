#pragma once

#include <QString>
#include <QWidget>

class BorderTextButton;
class OperateVideoWidget;
class PlainTextEdit;
class QFrame;

// Side panel of the hole-filling tool: instructions for picking a hole and
// the automatic fill. The automatic button is shown disabled: the repair
// block fills no hole by itself, and an enabled button would say it does.
class FillHoleWidget : public QWidget {
  Q_OBJECT

 public:
  explicit FillHoleWidget(QWidget* parent = nullptr);

 signals:
  void autoFillHoleBtnClicked();
  void triggerOnOperateVideoPlay(QString playFileName);

 private slots:
  void onPlayVideoLinkClicked();

 private:
  void BuildTitleSection(QFrame* frame);
  void BuildAutoSection(QFrame* frame);

  OperateVideoWidget* m_videoLink = nullptr;
  PlainTextEdit* m_describe = nullptr;
  PlainTextEdit* m_autoDescribe = nullptr;
  BorderTextButton* m_btnAutoFillHole = nullptr;
};
