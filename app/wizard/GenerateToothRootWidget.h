#pragma once

#include <QString>
#include <QWidget>

class OperateVideoWidget;
class PlainTextEdit;
class QLabel;

// Side panel of a jaw's root step: instructions only; the roots are
// dragged in the 3-D view.
class GenerateToothRootWidget : public QWidget {
  Q_OBJECT

 public:
  explicit GenerateToothRootWidget(QWidget* parent = nullptr);

  // The jaw, and the title for it; the window calls it before showing.
  void SetIsUpper(bool isUpper);
  bool GetIsUpper() const { return m_isUpper; }

 signals:
  void triggerOnOperateVideoPlay(QString playFileName);

 private slots:
  void onPlayVideoLinkClicked();

 private:
  OperateVideoWidget* m_videoLink = nullptr;
  PlainTextEdit* m_describe = nullptr;
  bool m_isUpper = true;
  QLabel* m_title = nullptr;
};
