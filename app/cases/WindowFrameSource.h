/*
 * Supplies video frames by grabbing a window it does not own.
 */
#pragma once

#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <QtMath>

#include "plan/VideoFrameSource.h"

// The video export's frames: the window's picture as the screen shows it.
class WindowFrameSource : public VideoFrameSource {
 public:
  explicit WindowFrameSource(QWidget* window) : m_window(window) {}

  bool SaveFrame(const std::string& path) override {
    // False once the window is gone or saving fails.
    return m_window && m_window->grab().save(QString::fromStdString(path));
  }
  // Device pixels, matching the grabbed picture: 800 wide at ratio 1.5 gives 1200.
  int FrameWidth() const override { return m_window ? qRound(m_window->width() * m_window->devicePixelRatioF()) : 0; }
  int FrameHeight() const override { return m_window ? qRound(m_window->height() * m_window->devicePixelRatioF()) : 0; }

 private:
  // Becomes null when the window is deleted.
  QPointer<QWidget> m_window;
};
