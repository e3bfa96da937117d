#pragma once

#include <QList>
#include <QMargins>
#include <QPointer>
#include <QWidget>

// Large top-level window without the system title bar that keeps the native
// behaviour of a window: resizing from edges and corners, dragging by its
// title bar, maximising. On Windows it answers the native frame messages;
// elsewhere a press in a resize band or on the caption starts the window
// system's own resize or move.
class FramelessWindow : public QWidget {
  Q_OBJECT

 public:
  explicit FramelessWindow(QWidget* parent = nullptr);

  // The widget whose empty area acts as the caption.
  void SetTitleBar(QWidget* titleBar);
  // Children of the title bar that also act as caption. Either may go before
  // the window (or with it, as its children): the window forgets them.
  void AddCaptionWidget(QWidget* widget);
  void SetResizeEnabled(bool enabled);
  // Width in physical pixels of the resize band inside each edge; <= 0 gives 1.
  void SetResizeBorderWidth(int width);
  int GetResizeBorderWidth() const { return borderWidth_; }
  bool IsResizeEnabled() const { return resizable_; }

  void SetWindowMargins(const QMargins& margins);
  void SetWindowMargins(int left, int top, int right, int bottom);
  QMargins GetWindowMargins() const;
  void GetWindowMargins(int* left, int* top, int* right, int* bottom) const;
  QRect GetWindowContentsRect() const;

  // Hit test of a point in physical screen pixels against this window (the
  // resize bands, then the title bar's caption); kHitNone when not handled.
  int HitTest(const QPoint& physicalGlobal, const QRect& physicalWindowRect) const;

 signals:
  void ShowRestoreBtn(bool show);

 public slots:
  void showFullScreen();

 protected:
  bool nativeEvent(const QByteArray& eventType, void* message, long* result) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  void ApplyNativeStyle(bool resizable);

  // Guarded pointers, not a destroyed() connection: the title bar is usually
  // a child, destroyed while this window is itself being destroyed.
  QPointer<QWidget> titleBar_;
  QList<QPointer<QWidget>> captionWidgets_;
  int borderWidth_ = 5;
  QMargins userMargins_;
  QMargins frameCompensation_;
  bool justMaximized_ = false;
  bool resizable_ = true;
};
