#pragma once

#include <QVector>
#include <QWidget>

class AddSproutHatFB;
class CuteHatButton;
class QFrame;
class QLabel;
class StatusCheckBox;

// The eruption-cap side panel: an 8 x 4 grid of the FDI positions whose
// clicks add or remove caps through the cap block, and a switch that shows
// or hides every cap.
class TeethCuteHatWidget : public QWidget {
  Q_OBJECT

 public:
  explicit TeethCuteHatWidget(QWidget* parent = nullptr);

  // Every button active exactly when its tooth carries a cap in the block.
  void UpdateCuteHatButtons();
  const QVector<CuteHatButton*>& Buttons() const { return m_buttons; }
  CuteHatButton* Button(int fdi) const;
  StatusCheckBox* Switch() const { return m_switch; }

 public slots:
  void onCuteHatDisplayHide(int status);
  void onSelectCuteHat(int toothNum);
  void onRemoveCuteHat(int toothNum);

 private:
  void BuildForm();
  void BuildGrid();

  QLabel* m_title = nullptr;
  QLabel* m_intro = nullptr;
  QFrame* m_statusFrame = nullptr;
  QFrame* m_mainFrame = nullptr;
  StatusCheckBox* m_switch = nullptr;
  QVector<CuteHatButton*> m_buttons;
  AddSproutHatFB* m_block = nullptr;
};
