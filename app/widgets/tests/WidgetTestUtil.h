#pragma once

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QString>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <string>

#include "tests/support/TestOutput.h"

// The window as the screen shows it: pixels outside its mask stay
// transparent.
inline QImage RenderMasked(QWidget& widget) {
  QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  widget.render(&image, QPoint(), widget.mask().isEmpty() ? QRegion(widget.rect()) : widget.mask());
  return image;
}

// Saves the masked window over a grey backdrop, so its corners show.
inline QString SaveScreenshot(QWidget& widget, const QString& name) {
  const QImage window = RenderMasked(widget);
  QImage shot(window.size() + QSize(40, 40), QImage::Format_RGB32);
  shot.fill(QColor(120, 120, 120));
  QPainter(&shot).drawImage(20, 20, window);
  const QString path = QString::fromStdString(molvra::test::OutputDir()) + "/" + name + ".png";
  shot.save(path);
  return path;
}

inline void SendMouse(QWidget* target, QEvent::Type type, const QPoint& local, Qt::MouseButton button,
                      Qt::MouseButtons buttons) {
  QMouseEvent event(type, local, target->mapToGlobal(local), button, buttons, Qt::NoModifier);
  QApplication::sendEvent(target, &event);
}

// Runs an action once the modal loop has started.
inline void WhenModal(std::function<void()> action) { QTimer::singleShot(0, std::move(action)); }

// The widget of this process at a global point. The tests share one display
// with other test processes, whose windows may lie over ours, so only our own
// windows are read: any other shown window of ours there counts as lying over
// `main`.
inline QWidget* OwnWidgetAt(QWidget* main, const QPoint& global) {
  auto deepest = [&](QWidget* top) {
    QWidget* child = top->childAt(top->mapFromGlobal(global));
    return child ? child : top;
  };
  for (QWidget* top : QApplication::topLevelWidgets()) {
    if (top == main || !top->isVisible() || top->windowType() == Qt::ToolTip) continue;
    if (top->frameGeometry().contains(global)) return deepest(top);
  }
  return main->isVisible() && main->frameGeometry().contains(global) ? deepest(main) : nullptr;
}

// Shows the window and makes it the active one. The display is shared with
// other test processes and has no window manager: a window another process
// maps meanwhile takes the focus and nothing hands it back, so ask again
// until ours holds it.
inline bool ShowActiveOnSharedDisplay(QWidget* window, int totalMs = 30000) {
  window->show();
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < totalMs) {
    window->raise();
    window->activateWindow();
    if (QTest::qWaitForWindowActive(window, 1000)) return true;
  }
  return false;
}
