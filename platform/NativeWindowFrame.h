#pragma once

#include <QMargins>
#include <QPoint>
#include <QtGlobal>

// Native side of the resizable frameless window. On Windows these talk to the
// window manager; elsewhere the window is moved and resized through Qt, so
// they do nothing and report "not handled".
namespace molvra::platform {

// Native window id (WId).
using NativeWindow = quintptr;

// Adds (on) or removes (off) the caption/maximise parts of the native style;
// the thick frame is added when on and always kept.
void SetNativeResizeStyle(NativeWindow window, bool resizable);
// Extends the desktop-window-manager frame into the client area by 1 on every
// side, which keeps the system shadow.
void ExtendFrameIntoClientArea(NativeWindow window);

enum class NativeMessageKind { kOther, kGetMinMaxInfo, kNcCalcSize, kNcHitTest };
struct NativeMessageInfo {
  NativeMessageKind kind = NativeMessageKind::kOther;
  NativeWindow window = 0;
  QPoint cursor;  // physical screen pixels, for kNcHitTest
};
// Decodes a message given to QWidget::nativeEvent.
NativeMessageInfo DecodeNativeMessage(const QByteArray& eventType, void* message);

bool IsWindowZoomed(NativeWindow window);
// Margins a maximised window hides outside the screen, in logical pixels.
QMargins MaximizedFrameCompensation(double devicePixelRatio);
// Window rectangle in physical pixels; false when it cannot be read.
bool GetNativeWindowRect(NativeWindow window, int& left, int& top, int& right, int& bottom);
// Keeps the whole window client area; returns the message result to give.
long AnswerNcCalcSize(void* message);

}  // namespace molvra::platform
