/*
 * Gives a window without a system frame its resizing, moving and maximising. HitTest is the shared
 * core: nativeEvent calls it on Windows and mousePressEvent elsewhere, both with physical pixels.
 * The margins are kept in two parts, the caller's userMargins_ and the frameCompensation_ of the
 * maximised state, and the contents margins are their sum. nativeEvent sets and clears the
 * compensation as the window is maximised and restored.
 */
#include "widgets/FramelessWindow.h"

#include <QMouseEvent>
#include <QWindow>

#include "platform/NativeWindowFrame.h"
#include "widgets/FramelessHitTest.h"

namespace native = molvra::platform;

FramelessWindow::FramelessWindow(QWidget* parent) : QWidget(parent) {
  const bool visible = isVisible();
  // Without the system frame on every platform: on Windows the native style
  // below brings back resizing, snapping and the shadow; elsewhere presses in
  // the bands and on the caption go to the window system (mousePressEvent).
  setWindowFlags(windowFlags() | Qt::FramelessWindowHint | Qt::WindowMaximizeButtonHint);
  ApplyNativeStyle(true);
  if (visible) show();
}

void FramelessWindow::ApplyNativeStyle(bool resizable) {
#ifdef _WIN32
  // The style word belongs to the native window, which winId() creates.
  const auto window = static_cast<native::NativeWindow>(winId());
  native::SetNativeResizeStyle(window, resizable);
  native::ExtendFrameIntoClientArea(window);
#else
  Q_UNUSED(resizable);
#endif
}

// Only remembers the widget; placing it in the window is left to the caller. With null, HitTest
// finds resize bands but no caption.
void FramelessWindow::SetTitleBar(QWidget* titleBar) { titleBar_ = titleBar; }

void FramelessWindow::AddCaptionWidget(QWidget* widget) {
  if (!widget || captionWidgets_.contains(widget)) return;
  captionWidgets_.append(widget);
}

void FramelessWindow::SetResizeEnabled(bool enabled) {
  resizable_ = enabled;
  // setWindowFlags() can hide the window, so visibility is read before and restored at the end.
  // The native style comes after the flags because changing them can replace the native window.
  const bool visible = isVisible();
  if (enabled) {
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
  } else {
    setWindowFlags(windowFlags() & ~Qt::WindowMaximizeButtonHint);
  }
  ApplyNativeStyle(enabled);
  if (visible) show();
}

// A width of 0 would leave the bands empty, as no x satisfies x >= left and x < left + 0.
void FramelessWindow::SetResizeBorderWidth(int width) { borderWidth_ = width <= 0 ? 1 : width; }

void FramelessWindow::SetWindowMargins(const QMargins& margins) {
  userMargins_ = margins;
  // With user margins of 10 and a compensation of 8 the contents margins are 18, and
  // GetWindowMargins() still answers 10.
  setContentsMargins(userMargins_ + frameCompensation_);
}

void FramelessWindow::SetWindowMargins(int left, int top, int right, int bottom) {
  SetWindowMargins(QMargins(left, top, right, bottom));
}

QMargins FramelessWindow::GetWindowMargins() const { return contentsMargins() - frameCompensation_; }

void FramelessWindow::GetWindowMargins(int* left, int* top, int* right, int* bottom) const {
  const QMargins m = contentsMargins();
  // Null pointers are skipped. The compensation is taken off only for a maximised window and a
  // call that asks for all four sides; a partial call gets the raw contents margins.
  const bool all = left && top && right && bottom;
  const bool maximized = isMaximized();
  if (left) *left = m.left() - (all && maximized ? frameCompensation_.left() : 0);
  if (top) *top = m.top() - (all && maximized ? frameCompensation_.top() : 0);
  if (right) *right = m.right() - (all && maximized ? frameCompensation_.right() : 0);
  if (bottom) *bottom = m.bottom() - (all && maximized ? frameCompensation_.bottom() : 0);
}

QRect FramelessWindow::GetWindowContentsRect() const {
  QRect rect = contentsRect();
  // Moves the rectangle without resizing it: a top left of (18, 18) with a compensation of 8
  // becomes (10, 10).
  rect.moveTopLeft(QPoint(rect.left() - frameCompensation_.left(), rect.top() - frameCompensation_.top()));
  return rect;
}

// Hides the QWidget function, which is not virtual, so a call through a QWidget pointer skips this
// step. justMaximized_ stays set, so the next size query in a window that is not zoomed still
// emits ShowRestoreBtn(false).
void FramelessWindow::showFullScreen() {
  if (isMaximized()) {
    setContentsMargins(userMargins_);
    frameCompensation_ = QMargins();
  }
  QWidget::showFullScreen();
}

int FramelessWindow::HitTest(const QPoint& physicalGlobal, const QRect& physicalWindowRect) const {
  // The far edges are built from width and height because QRect::right() is inclusive: left 100
  // and width 800 give 899 there, while FrameRect needs 900.
  const FrameRect rect{physicalWindowRect.left(), physicalWindowRect.top(),
                       physicalWindowRect.left() + physicalWindowRect.width(),
                       physicalWindowRect.top() + physicalWindowRect.height()};
  // Equal minimum and maximum mean a fixed size, which switches off the bands of that direction.
  const bool canH = maximumWidth() != minimumWidth();
  const bool canV = maximumHeight() != minimumHeight();
  const double dpr = devicePixelRatioF();
  // The title bar is probed in logical coordinates. The cast drops the fraction: 301 at a ratio of
  // 1.5 is 200.67 and becomes 200.
  const QPoint logical(static_cast<int>(physicalGlobal.x() / dpr), static_cast<int>(physicalGlobal.y() / dpr));
  QList<QWidget*> captions;
  // Entries of destroyed widgets stay in the list as null pointers and are passed over here.
  for (const QPointer<QWidget>& widget : captionWidgets_)
    if (widget) captions.append(widget);
  const TitleBarProbe probe = ProbeTitleBar(titleBar_, captions, logical);
  return FramelessHitTest(rect, physicalGlobal, borderWidth_, resizable_, canH, canV, probe);
}

// Returning true ends the handling with *result as the answer; returning false lets the default
// handling go on.
bool FramelessWindow::nativeEvent(const QByteArray& eventType, void* message, long* result) {
  const native::NativeMessageInfo info = native::DecodeNativeMessage(eventType, message);
  switch (info.kind) {
    case native::NativeMessageKind::kGetMinMaxInfo:
      // Runs for each such message while the window is zoomed, so ShowRestoreBtn(true) can be
      // emitted repeatedly and receivers must accept that.
      if (native::IsWindowZoomed(info.window)) {
        frameCompensation_ = native::MaximizedFrameCompensation(devicePixelRatioF());
        setContentsMargins(userMargins_ + frameCompensation_);
        justMaximized_ = true;
        emit ShowRestoreBtn(true);
      } else if (justMaximized_) {
        // justMaximized_ limits this to the first query after the maximised state, so ordinary
        // resizing does not reset the margins again and again.
        setContentsMargins(userMargins_);
        frameCompensation_ = QMargins();
        justMaximized_ = false;
        emit ShowRestoreBtn(false);
      }
      return false;
    case native::NativeMessageKind::kNcCalcSize:
      *result = native::AnswerNcCalcSize(message);
      return true;
    case native::NativeMessageKind::kNcHitTest: {
      int left = 0, top = 0, right = 0, bottom = 0;
      if (!native::GetNativeWindowRect(info.window, left, top, right, bottom)) break;
      const int code = HitTest(info.cursor, QRect(left, top, right - left, bottom - top));
      // Over title bar children and the content the default answer applies, so the widgets there
      // get the mouse.
      if (code == kHitNone) return false;
      *result = code;
      return true;
    }
    case native::NativeMessageKind::kOther:
      break;
  }
  return QWidget::nativeEvent(eventType, message, result);
}

void FramelessWindow::mousePressEvent(QMouseEvent* event) {
#ifndef _WIN32
  // Presses that no child took arrive here: hand resize bands and the caption
  // to the window system.
  QWindow* handle = windowHandle();
  // windowHandle() is null until a native window exists; such a press goes to the base class.
  if (event->button() == Qt::LeftButton && handle) {
    const double dpr = devicePixelRatioF();
    const QRect frame = frameGeometry();
    // HitTest expects physical pixels, so Qt's logical values are scaled up. At a ratio of 2 a
    // frame starting at 100 starts at 200, and a border of 5 covers 200 to 204, which logical x
    // 100 to 102 reach.
    const QRect physical(QPoint(int(frame.x() * dpr), int(frame.y() * dpr)),
                         QSize(int(frame.width() * dpr), int(frame.height() * dpr)));
    const QPoint point(int(event->globalPos().x() * dpr), int(event->globalPos().y() * dpr));
    const int code = HitTest(point, physical);
    // Starts empty and stays so for the caption and for kHitNone, which the tests after the switch
    // rely on.
    Qt::Edges edges;
    switch (code) {
      case kHitLeft:
        edges = Qt::LeftEdge;
        break;
      case kHitRight:
        edges = Qt::RightEdge;
        break;
      case kHitTop:
        edges = Qt::TopEdge;
        break;
      case kHitBottom:
        edges = Qt::BottomEdge;
        break;
      case kHitTopLeft:
        edges = Qt::TopEdge | Qt::LeftEdge;
        break;
      case kHitTopRight:
        edges = Qt::TopEdge | Qt::RightEdge;
        break;
      case kHitBottomLeft:
        edges = Qt::BottomEdge | Qt::LeftEdge;
        break;
      case kHitBottomRight:
        edges = Qt::BottomEdge | Qt::RightEdge;
        break;
      default:
        break;
    }
    if (edges) {
      handle->startSystemResize(edges);
      event->accept();
      return;
    }
    if (code == kHitCaption) {
      handle->startSystemMove();
      event->accept();
      return;
    }
  }
#endif
  QWidget::mousePressEvent(event);
}
