#pragma once

#include <QString>
#include <QWidget>

class BorderTextButton;
class GrayTextButton;
class MolvraCheckBox;
class MolvraTextWrapLabel;
class OperateVideoWidget;
class QFrame;
class QLabel;

// Side panel of the trimming tool: the base cutting line is drawn anew or
// cut along. The panel only signals; the window calls the repair block.
// The preview section stays hidden and "AI generate" stays disabled: the
// block has neither a preview the user needs nor an automatic line.
class TrimModelWidget : public QWidget {
  Q_OBJECT

 public:
  explicit TrimModelWidget(QWidget* parent = nullptr);

 signals:
  void triggerDisplayResultStatus(int status);
  void triggerDrawCuttingLine();
  void triggerAutoCalCuttingLine();
  void triggerConfirmToCrop();
  void triggerOnOperateVideoPlay(QString playFileName);

 private slots:
  void onPlayVideoLinkClicked();
  void onDisplayResultStatusChange(int status);

 private:
  void BuildDescribeSection(QFrame* frame);
  void BuildPreviewSection(QFrame* frame);
  void BuildRetrimSection(QFrame* frame);

  OperateVideoWidget* m_videoLink = nullptr;
  MolvraCheckBox* m_preview = nullptr;
  BorderTextButton* m_btnReset = nullptr;
  GrayTextButton* m_btnConfirm = nullptr;
  BorderTextButton* m_btnAiGenerate = nullptr;
  MolvraTextWrapLabel* m_describe = nullptr;
  MolvraTextWrapLabel* m_retrimDescribe = nullptr;
};
