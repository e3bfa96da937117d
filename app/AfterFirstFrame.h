#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>

#include <vtkCallbackCommand.h>
#include <vtkNew.h>
#include <vtkRenderWindow.h>
#include <vtkSmartPointer.h>

class QEvent;
class QWindow;

// Work that case entry leaves for after the case's first frame is on the
// screen. It runs once, from the event loop, when the view has drawn a frame
// since the entry began and the view's window is exposed (so the frame has
// reached the screen); when the view is not shown at all, no frame is coming
// and it runs at the next turn of the loop. Dropped work never runs.
class AfterFirstFrame : public QObject {
 public:
  AfterFirstFrame(QWidget* view, vtkRenderWindow* window);
  ~AfterFirstFrame() override;
  AfterFirstFrame(const AfterFirstFrame&) = delete;
  AfterFirstFrame& operator=(const AfterFirstFrame&) = delete;

  // An entry begins: work not run yet is dropped, and frames count from now
  // (a view already set up draws the entry's frame during the entry).
  void Begin();
  // Replaces any work not run yet.
  void Give(std::function<void()> work);
  void Drop();
  bool HasWork() const { return static_cast<bool>(m_work); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  static void FrameDrawn(vtkObject* caller, unsigned long event, void* self, void* data);
  // Looked at from the event loop, never inside a draw or an event handler.
  void CheckLater();
  void Check();

  QPointer<QWidget> m_view;
  vtkSmartPointer<vtkRenderWindow> m_window;
  vtkNew<vtkCallbackCommand> m_drawn;
  unsigned long m_observer = 0;
  QPointer<QWindow> m_watched;
  std::function<void()> m_work;
  bool m_frameSinceBegin = false;
};
