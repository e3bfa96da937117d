#pragma once

#include <QString>
#include <QVector>
#include <QWidget>

class QLabel;
class QToolButton;

// Six segment locks around pictures of the two arches: right posterior,
// anterior and left posterior of the upper jaw (0-2) and of the lower (3-5).
class AIDentalArchWidget : public QWidget {
  Q_OBJECT

 public:
  explicit AIDentalArchWidget(QWidget* parent = nullptr);
  // Unlocks every button without a signal: the teeth keep their flags.
  void ResetLockers();

  const QVector<QToolButton*>& Buttons() const { return m_buttons; }
  // Resource names of the pictures shown for the current locks.
  QString UpperPictureName() const;
  QString LowerPictureName() const;

 signals:
  void dentalArchLockedStauts(int lockerNum, bool lockerStatus);

 public slots:
  void ClickLockerButton(bool checked);

 private:
  void UpdateLockerIcon(QToolButton* button);
  void UpdateArchPictures();
  QString PictureName(const char* jaw, int first) const;

  QVector<QToolButton*> m_buttons;
  QLabel* m_upper = nullptr;
  QLabel* m_lower = nullptr;
  int m_lockMask = 0;
};
