/*
 * Holds one piece of deferred work until a drawn frame can be seen. Begin resets the state, Give
 * stores the work, and Give, finished frames and expose events queue a Check, which decides
 * whether the work is due. Checks may pile up: the first to find the work due takes it, and later
 * ones find none.
 */
#include "AfterFirstFrame.h"

#include <QEvent>
#include <QMetaObject>
#include <QWindow>

#include <utility>

#include <vtkCallbackCommand.h>
#include <vtkCommand.h>
#include <vtkRenderWindow.h>

AfterFirstFrame::AfterFirstFrame(QWidget* view, vtkRenderWindow* window) : m_view(view), m_window(window) {
  m_drawn->SetClientData(this);
  m_drawn->SetCallback(&AfterFirstFrame::FrameDrawn);
  if (m_window) m_observer = m_window->AddObserver(vtkCommand::EndEvent, m_drawn);
}

AfterFirstFrame::~AfterFirstFrame() {
  // The window may outlive this object, and the callback holds a raw pointer to it.
  if (m_window) m_window->RemoveObserver(m_observer);
  if (m_watched) m_watched->removeEventFilter(this);
}

void AfterFirstFrame::Begin() {
  m_work = nullptr;
  m_frameSinceBegin = false;
}

void AfterFirstFrame::Give(std::function<void()> work) {
  m_work = std::move(work);
  // The frame may have been drawn before the work arrived, with no other to follow, so Give asks
  // for a check itself.
  if (m_work) CheckLater();
}

void AfterFirstFrame::Drop() { m_work = nullptr; }

void AfterFirstFrame::FrameDrawn(vtkObject*, unsigned long, void* self, void*) {
  auto* me = static_cast<AfterFirstFrame*>(self);
  me->m_frameSinceBegin = true;
  if (me->m_work) me->CheckLater();
}

bool AfterFirstFrame::eventFilter(QObject* watched, QEvent* event) {
  if (watched == m_watched && event->type() == QEvent::Expose && m_work) CheckLater();
  return false;
}

void AfterFirstFrame::CheckLater() {
  QMetaObject::invokeMethod(
      this, [this] { Check(); }, Qt::QueuedConnection);
}

void AfterFirstFrame::Check() {
  if (!m_work) return;
  bool due = !m_view || !m_view->isVisible();
  if (!due) {
    QWindow* window = m_view->window()->windowHandle();
    // The native window can appear or change after construction, so the expose filter moves to the
    // current one.
    if (window != m_watched) {
      if (m_watched) m_watched->removeEventFilter(this);
      m_watched = window;
      if (window) window->installEventFilter(this);
    }
    due = m_frameSinceBegin && window && window->isExposed();
  }
  if (!due) return;
  // Taken first: the work may give new work.
  std::function<void()> work = std::exchange(m_work, nullptr);
  work();
}
