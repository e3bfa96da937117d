#pragma once

#include <QString>
#include <QWidget>

class FunctionBlockManager;
class OperateVideoWidget;
class PlainTextEdit;
class QLabel;
class Slider;

// Side panel of a jaw's segmentation step: instructions and the drag
// influence range of the boundary editing, which it sends to the
// segmentation block itself.
class CutToothWidget : public QWidget {
  Q_OBJECT

 public:
  // The block is looked up at each move of the slider; null means the
  // process's manager.
  explicit CutToothWidget(QWidget* parent = nullptr, FunctionBlockManager* blocks = nullptr);

  // The jaw, and the title for it.
  void SetIsUpper(bool isUpper);
  bool GetIsUpper() const { return m_isUpper; }
  // Back to the widest range; the block hears of it only when the slider
  // was elsewhere.
  void ResetDragRange();

 signals:
  void triggerOnOperateVideoPlay(QString playFileName);

 private slots:
  void onPlayVideoLinkClicked();

 private:
  void BuildTitleSection(QWidget* frame);
  void BuildDragSection(QWidget* frame);
  void SendDragRange(int range);

  FunctionBlockManager* m_blocks;
  OperateVideoWidget* m_videoLink = nullptr;
  PlainTextEdit* m_describe = nullptr;
  Slider* m_dragRange = nullptr;
  bool m_isUpper = true;
  QLabel* m_title = nullptr;
};
