#pragma once

#include <QString>
#include <QWidget>

class OperateVideoWidget;
class PlainTextEdit;

// Side panel of the tool that removes brackets: instructions only; the
// circling and removing happen in the 3-D view.
class RemoveBracketWidget : public QWidget {
  Q_OBJECT

 public:
  explicit RemoveBracketWidget(QWidget* parent = nullptr);

 signals:
  void triggerOnOperateVideoPlay(QString playFileName);

 private slots:
  void onPlayVideoLinkClicked();

 private:
  OperateVideoWidget* m_videoLink = nullptr;
  PlainTextEdit* m_describe = nullptr;
};
