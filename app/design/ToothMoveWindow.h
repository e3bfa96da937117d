#pragma once

#include <QPixmap>
#include <QString>
#include <QWidget>

#include "core/Subject.h"

class MoveToothFB;
class MolvraSpinBox;
class QVBoxLayout;

// Content of the floating tooth-move window: six icon-labelled spin boxes
// (extrusion, labial-lingual, mesio-distal, rotation, tip, torque) that follow
// the tooth block's selections. A deselection leaves its tooth and texts.
class ToothMoveWindow : public QWidget, public Observer {
  Q_OBJECT

 public:
  explicit ToothMoveWindow(QWidget* parent = nullptr);
  ~ToothMoveWindow() override;

  void Update(const SubjectContent& content, void* payload) override;
  int CurrentTooth() const { return m_currentTooth; }

 private slots:
  void onExtrusionIntrusionValueChange(QString text);
  void onLabialLinguaValueChange(QString text);
  void onMesioDistalValueChange(QString text);
  void onRotationValueChange(QString text);
  void onTipValueChange(QString text);
  void onTorqueValueChange(QString text);

 private:
  void Translate(int type, const QString& text);
  void Rotate(int type, const QString& text);

  QVBoxLayout* m_layout;
  QPixmap m_pixmaps[6];
  MolvraSpinBox* m_spinBoxes[6];
  double m_scaleFactor;
  MoveToothFB* m_moveToothFB;
  int m_currentTooth = 0;
};
