#pragma once

#include <QString>
#include <QWidget>

class BorderTextButton;
class FunctionBlockManager;
class GrayTextButton;
class OperateVideoWidget;
class PlainTextEdit;
class QLabel;

// Numbering by hand: the teeth are clicked one by one in the 3-D view; the
// panel clears every seed of the jaw or goes back to the automatic panel.
class ManualMarkFDIWidget : public QWidget {
  Q_OBJECT

 public:
  // The blocks are looked up at each clear; null means the process's manager.
  explicit ManualMarkFDIWidget(QWidget* parent = nullptr, FunctionBlockManager* blocks = nullptr);

  // The jaw, and the instruction in its direction.
  void SetIsUpper(bool isUpper);
  bool GetIsUpper() const { return m_isUpper; }

 signals:
  void ShowAutoMarkFDIWidget(bool show, bool isUpper);
  void triggerOnOperateVideoPlay(QString playFileName);

 private slots:
  void ClickBtnClear();
  void ClickBtnQuitMark();
  void onPlayVideoLinkClicked();

 private:
  FunctionBlockManager* m_blocks;
  bool m_isUpper = true;
  QLabel* m_title = nullptr;
  PlainTextEdit* m_text = nullptr;
  OperateVideoWidget* m_videoLink = nullptr;
  BorderTextButton* m_btnClear = nullptr;
  GrayTextButton* m_btnQuitMark = nullptr;
};
