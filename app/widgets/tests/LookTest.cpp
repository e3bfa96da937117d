// Screenshots of the styled controls as the dark tool panels and the light
// dialogs place them, plus the painted buttons' state colours.
#include <gtest/gtest.h>

#include <QGridLayout>

#include "WidgetTestUtil.h"
#include "widgets/MolvraSpinBox.h"
#include "widgets/PaintedButtons.h"
#include "widgets/StyledControls.h"
#include "widgets/TextWrapLabel.h"

TEST(ControlsLookTest, DarkPanelAndLightDialogControls) {
  QWidget dark;
  dark.setStyleSheet("QWidget#panel{background:#2A3843;}");
  dark.setObjectName("panel");
  dark.setAttribute(Qt::WA_StyledBackground);
  auto* grid = new QGridLayout(&dark);
  grid->addWidget(new GrayTextButton("Gray"), 0, 0);
  grid->addWidget(new BlueTextButton("Blue"), 0, 1);
  grid->addWidget(new BorderTextButton("Border"), 0, 2);
  grid->addWidget(new AdjustButton("Adjust"), 1, 0);
  auto* spin = new MolvraSpinBox;
  spin->SetValue(0.25);
  grid->addWidget(spin, 1, 1);
  auto* check = new MolvraCheckBox;
  check->setChecked(true);
  grid->addWidget(check, 1, 2);
  auto* slider = new Slider;
  slider->setValue(40);
  grid->addWidget(slider, 2, 0, 1, 2);
  auto* combo = new MolvraComboBox;
  combo->addItem("Upper jaw");
  grid->addWidget(combo, 2, 2);
  auto* label = new MolvraTextWrapLabel("Wrapped help text of a tool panel that runs over two lines.");
  label->setMinimumHeight(36);
  grid->addWidget(label, 3, 0, 1, 3);
  grid->addWidget(new GrindGumButton("Grind", ":/images/imageTitleBarLogo.svg"), 4, 0);
  grid->addWidget(new MolvraLabel("Label"), 4, 1);
  grid->addWidget(new LineEdit, 4, 2);
  dark.resize(420, 320);
  dark.show();
  QApplication::processEvents();
  SaveScreenshot(dark, "controls_dark_panel");

  QWidget light;
  auto* rows = new QGridLayout(&light);
  rows->addWidget(new BorderWhiteTextButton("White"), 0, 0);
  rows->addWidget(new BorderLineButton("Line"), 0, 1);
  auto* custom = new CustomQComboBox;
  custom->addItem("plan 1");
  rows->addWidget(custom, 1, 0);
  auto* white = new BorderWhiteComboBox;
  white->addItem("all cases");
  rows->addWidget(white, 1, 1);
  auto* filter = new MolvraFilterCheckBox;
  filter->setText("submitted");
  filter->setChecked(true);
  rows->addWidget(filter, 2, 0);
  auto* outline = new MolvraOutlineCheckBox;
  outline->setText("outline");
  outline->setChecked(true);
  rows->addWidget(outline, 2, 1);
  rows->addWidget(new PatientInfoButton("Patient info", ":/images/imagePatientInfo.svg"), 3, 0, 1, 2);
  light.resize(420, 240);
  light.show();
  QApplication::processEvents();
  SaveScreenshot(light, "controls_light_dialog");
}

TEST(ControlsLookTest, GrindGumButtonFillsByState) {
  GrindGumButton button("Grind", ":/images/imageTitleBarLogo.svg");
  button.resize(80, 70);
  const auto pixel = [&] { return button.grab().toImage().pixelColor(40, 64); };
  const QColor normal = pixel();
  button.setChecked(true);
  const QColor checked = pixel();
  EXPECT_NE(normal, checked);
  EXPECT_GT(checked.blue(), checked.red());  // the blue of the checked state
  EXPECT_EQ(button.sizeHint(), QSize(80, 70));
  EXPECT_EQ(button.minimumSizeHint(), QSize(48, 70));
}
