#pragma once

class QVBoxLayout;
class QWidget;

// What FramelessWidget and FramelessDialog share: a title bar above a content
// widget in a margin-less layout, and the rounded mask.
class FramelessFrame {
 public:
  // Installs the layout on the window and sets the frameless window flags.
  explicit FramelessFrame(QWidget* window);

  void SetTitleBar(QWidget* titleBar);
  void SetContentWidget(QWidget* content);
  void SetRoundedMask(int radius);

  QWidget* TitleBar() const { return titleBar_; }
  QWidget* ContentWidget() const { return contentWidget_; }
  QVBoxLayout* Layout() const { return layout_; }

 private:
  QWidget* window_;
  QWidget* titleBar_ = nullptr;
  QWidget* contentWidget_ = nullptr;
  QVBoxLayout* layout_ = nullptr;
};
