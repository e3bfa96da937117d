#pragma once

#include <QString>
#include <QWidget>

class OperateVideoWidget;
class PlainTextEdit;

// Side panel of a tool that removes what the user circles on the scan
// (brackets or attachments): instructions only; the circling and removing
// happen in the 3-D view.
class LassoRemovalWidget : public QWidget {
  Q_OBJECT

 public:
  enum class Removes { kBrackets, kAttachments };

  LassoRemovalWidget(Removes removes, QWidget* parent);

 signals:
  void triggerOnOperateVideoPlay(QString playFileName);

 private:
  OperateVideoWidget* m_videoLink = nullptr;
  PlainTextEdit* m_describe = nullptr;
};

class RemoveBracketWidget : public LassoRemovalWidget {
  Q_OBJECT

 public:
  explicit RemoveBracketWidget(QWidget* parent = nullptr) : LassoRemovalWidget(Removes::kBrackets, parent) {}
};

class RemoveAttachWidget : public LassoRemovalWidget {
  Q_OBJECT

 public:
  explicit RemoveAttachWidget(QWidget* parent = nullptr) : LassoRemovalWidget(Removes::kAttachments, parent) {}
};
