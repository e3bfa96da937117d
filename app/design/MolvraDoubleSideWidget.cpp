/*
 * Builds a check box between two labels and keeps the labels' colours in step with it. A change of
 * state first goes to the subclass through OnStateChanged and then restyles both labels. The dark
 * or light choice made at construction picks the background, indicator images and label colours.
 */
#include "design/MolvraDoubleSideWidget.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>

MolvraDoubleSideWidget::MolvraDoubleSideWidget(bool dark, QWidget* parent) : QWidget(parent), m_dark(dark) {
  setObjectName("OverlayWidget");
  setAttribute(Qt::WA_StyledBackground);
  const QString indicator = dark ? "Blue" : "Gray";
  setStyleSheet(QString("#OverlayWidget{border-radius:12px;background:%1;}"
                        "QCheckBox#CheckBox::indicator:unchecked{image:url(:/images/imageCheckBox%2Left.svg);}"
                        "QCheckBox#CheckBox::indicator:checked{image:url(:/images/imageCheckBox%2Right.svg);}")
                    .arg(dark ? "rgb(42,56,67)" : "rgb(255,255,255)", indicator));
  m_left = new QLabel(this);
  m_left->setObjectName("LeftSideLabel");
  m_switch = new QCheckBox(this);
  m_switch->setObjectName("CheckBox");
  m_right = new QLabel(this);
  m_right->setObjectName("RightSideLabel");
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(12, 12, 12, 12);
  layout->setSpacing(8);
  layout->addWidget(m_left);
  layout->addWidget(m_switch);
  layout->addWidget(m_right);
  // The dark form starts with empty labels; its texts have to come through SetTexts.
  if (!dark) SetTexts(tr("bite"), tr("section"));
  setFixedHeight(44);
  Restyle();
  // OnStateChanged is pure virtual here, so the switch must not change before the subclass is
  // constructed.
  connect(m_switch, &QCheckBox::stateChanged, this, [this](int state) {
    OnStateChanged(state);
    Restyle();
  });
}

void MolvraDoubleSideWidget::SetCheckable(bool checkable) { m_switch->setCheckable(checkable); }

// An already unchecked switch emits no stateChanged, so OnStateChanged is not called then.
void MolvraDoubleSideWidget::Uncheck() { m_switch->setChecked(false); }

void MolvraDoubleSideWidget::SetTexts(const QString& left, const QString& right) {
  m_left->setText(left);
  m_right->setText(right);
  adjustSize();
  setFixedHeight(44);
}

void MolvraDoubleSideWidget::Restyle() {
  const bool checked = m_switch->isChecked();
  StyleLabel(m_left, !checked);
  StyleLabel(m_right, checked);
}

void MolvraDoubleSideWidget::StyleLabel(QLabel* label, bool active) {
  const char* colour =
      m_dark ? (active ? "#FFFFFF" : "rgba(255, 255, 255, 0.67)") : (active ? "#4186AA" : "rgba(70, 83, 91, 0.67)");
  // The selector uses the object name, so the labels must be named before the first Restyle.
  label->setStyleSheet(QString("QLabel#%1{ font-size:13px; color:%2; }").arg(label->objectName(), colour));
}
