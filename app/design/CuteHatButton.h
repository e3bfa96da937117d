#pragma once

#include <QPixmap>
#include <QPoint>
#include <QWidget>

class QFrame;
class QLabel;
class QPushButton;

// One tooth position of the eruption-cap grid. A left click without any
// mouse movement flips it between "cap" (active) and "no cap" and says so;
// while disabled (caps hidden) it shows the normal look and ignores clicks.
class CuteHatButton : public QWidget {
  Q_OBJECT

 public:
  // Icon kind: 0 incisor and canine, 1 premolar, 2 molar.
  CuteHatButton(int iconKind, int toothNum, QWidget* parent = nullptr);

  void SetActive(int active);
  void SetEnable(int enable);
  int IconKind() const { return m_iconKind; }
  QLabel* Icon() const { return m_icon; }
  QFrame* Tile() const { return m_frame; }
  QPushButton* RemoveMark() const { return m_removeMark; }

 signals:
  void triggerOnSelectCuteHat(int toothNum);
  void triggerOnRemoveCuteHat(int toothNum);

 public slots:
  virtual int GetToothNum() const { return m_toothNum; }
  virtual int GetEnable() const { return m_enable; }
  virtual int GetActive() const { return m_active; }

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void BuildForm();
  void RefreshLook();

  QPushButton* m_removeMark = nullptr;
  QFrame* m_frame = nullptr;
  QLabel* m_icon = nullptr;
  QLabel* m_toothLabel = nullptr;
  int m_iconKind;
  int m_toothNum;
  QPixmap m_normal[3];
  QPixmap m_activePictures[3];
  QPoint m_pressPoint{0, 0};
  int m_enable = 1;
  int m_active = 0;
};
