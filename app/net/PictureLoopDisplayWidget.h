#pragma once

#include <QBrush>
#include <QList>
#include <QPixmap>
#include <QTimer>
#include <QWidget>

// The home page's picture area: shows one picture of a list at a time,
// turning every 6 s, with a pill-shaped indicator near the bottom.
class PictureLoopDisplayWidget : public QWidget {
 public:
  explicit PictureLoopDisplayWidget(QWidget* parent = nullptr);

  void SetPixmapList(const QList<QPixmap>& pixmaps);
  double GetIndicatorWidth() const;

  int CurrentIndex() const { return m_current; }
  // The timer's tick: the next picture, after the last the first.
  void OnTimeout();
  // The timer, so that a test can check it and step with OnTimeout.
  const QTimer* LoopTimer() const { return &m_timer; }

  // The one banner picture of the interface language.
  static QList<QPixmap> BannerForLanguage(int language);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QList<QPixmap> m_pixmaps;
  int m_current = 0;
  QBrush m_barBrush;
  QBrush m_currentBrush;
  QBrush m_otherBrush;
  QTimer m_timer;
};
