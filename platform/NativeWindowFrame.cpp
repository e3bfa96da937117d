/*
 * Wraps the window-manager calls behind a frameless window that can still be resized. Native
 * events are decoded into a small neutral structure, so the caller can react to size limits,
 * client area and hit tests without Windows types. Elsewhere stubs with the same signatures return
 * neutral values.
 */
#include "platform/NativeWindowFrame.h"

#include <QByteArray>
#include <cmath>
#include <cstdlib>

#ifdef _WIN32
#include <windows.h>
#include <dwmapi.h>
#endif

namespace molvra::platform {

#ifdef _WIN32

void SetNativeResizeStyle(NativeWindow window, bool resizable) {
  HWND hwnd = reinterpret_cast<HWND>(window);
  LONG style = GetWindowLongA(hwnd, GWL_STYLE);
  if (resizable) {
    style |= WS_CAPTION | WS_THICKFRAME | WS_MAXIMIZEBOX;
  } else {
    // WS_THICKFRAME is deliberately not cleared here, so turning resizing off does not remove it.
    style &= ~(WS_CAPTION | WS_MAXIMIZEBOX);
  }
  SetWindowLongA(hwnd, GWL_STYLE, style);
}

void ExtendFrameIntoClientArea(NativeWindow window) {
  const MARGINS margins = {1, 1, 1, 1};
  DwmExtendFrameIntoClientArea(reinterpret_cast<HWND>(window), &margins);
}

NativeMessageInfo DecodeNativeMessage(const QByteArray& eventType, void* message) {
  NativeMessageInfo info;
  // Other event types do not carry a MSG, so the pointer must not be cast before this check.
  if (eventType != "windows_generic_MSG" || !message) return info;
  const MSG* msg = static_cast<const MSG*>(message);
  info.window = reinterpret_cast<NativeWindow>(msg->hwnd);
  switch (msg->message) {
    case WM_GETMINMAXINFO:
      info.kind = NativeMessageKind::kGetMinMaxInfo;
      break;
    case WM_NCCALCSIZE:
      info.kind = NativeMessageKind::kNcCalcSize;
      break;
    case WM_NCHITTEST:
      info.kind = NativeMessageKind::kNcHitTest;
      // Screen coordinates are negative left of or above the primary monitor. The cast to short
      // keeps the sign: a low word of 65526 becomes -10.
      info.cursor = QPoint(static_cast<short>(LOWORD(msg->lParam)), static_cast<short>(HIWORD(msg->lParam)));
      break;
    default:
      break;
  }
  return info;
}

bool IsWindowZoomed(NativeWindow window) { return IsZoomed(reinterpret_cast<HWND>(window)) != 0; }

QMargins MaximizedFrameCompensation(double dpr) {
  // An empty client rectangle grows outwards into the frame widths, with left and top negative.
  // Adding 0.5 rounds: 8 pixels at a ratio of 1.25 are 6.4 and give 6.
  RECT frame = {0, 0, 0, 0};
  AdjustWindowRectEx(&frame, WS_OVERLAPPEDWINDOW, FALSE, 0);
  const int left = static_cast<int>(std::abs(frame.left) / dpr + 0.5);
  const int vertical = static_cast<int>(std::abs(frame.bottom) / dpr + 0.5);
  const int right = static_cast<int>(std::abs(frame.right) / dpr + 0.5);
  // The bottom width also serves for the top, because the computed top includes the caption.
  return QMargins(left, vertical, right, vertical);
}

bool GetNativeWindowRect(NativeWindow window, int& left, int& top, int& right, int& bottom) {
  RECT rect;
  if (!GetWindowRect(reinterpret_cast<HWND>(window), &rect)) return false;
  left = rect.left;
  top = rect.top;
  right = rect.right;
  bottom = rect.bottom;
  return true;
}

long AnswerNcCalcSize(void* message) {
  MSG* msg = static_cast<MSG*>(message);
  // Both forms of the parameter start with the proposed rectangle.
  auto* proposed = reinterpret_cast<RECT*>(msg->lParam);
  if (proposed && proposed->top != 0) proposed->top -= 1;
  return WVR_REDRAW;
}

#else

void SetNativeResizeStyle(NativeWindow, bool) {}
void ExtendFrameIntoClientArea(NativeWindow) {}
NativeMessageInfo DecodeNativeMessage(const QByteArray&, void*) { return {}; }
bool IsWindowZoomed(NativeWindow) { return false; }
QMargins MaximizedFrameCompensation(double) { return QMargins(); }
// The outputs stay untouched, so callers must look at the result first.
bool GetNativeWindowRect(NativeWindow, int&, int&, int&, int&) { return false; }
long AnswerNcCalcSize(void*) { return 0; }

#endif

}  // namespace molvra::platform
