#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>

#include "CurrentCaseStore.h"
#include "SettingsFixture.h"
#include "SmallSharedWidgets.h"
#include "widgets/EventRelayWidgets.h"

using SmallSharedWidgetsTest = SettingsFixture;

TEST_F(SmallSharedWidgetsTest, PatientPanelElidesTheNameAndKeepsItWholeInTheToolTip) {
  const QString name = QString(80, QChar('W'));
  CurrentCaseStore::GetInstance().SetCaseAliasId("C-2026-001");
  CurrentCaseStore::GetInstance().SetPatientName(name);
  PatientInfoSmallWidget panel;
  panel.UpdatePatientInfo();
  const QList<QLabel*> labels = panel.findChildren<QLabel*>();
  EXPECT_EQ(panel.findChild<QLabel*>("txtCaseId")->text(), "C-2026-001");
  const auto patient = std::find_if(labels.begin(), labels.end(),
                                    [](QLabel* l) { return l->width() == 430 && l->objectName().isEmpty(); });
  ASSERT_NE(patient, labels.end());
  EXPECT_NE((*patient)->text(), name);
  EXPECT_TRUE((*patient)->text().endsWith(QChar(0x2026)));
  EXPECT_TRUE((*patient)->toolTip().contains(name));

  QSignalSpy spy(&panel, &PatientInfoSmallWidget::MouseEnter);
  QEvent enter(QEvent::Enter);
  QApplication::sendEvent(panel.findChild<HoverLabel*>(), &enter);
  EXPECT_EQ(spy.count(), 1);
}

TEST_F(SmallSharedWidgetsTest, OperationVideoLinkFollowsTheLanguage) {
  IniSetting::SetLanguage(1);
  OperateVideoWidget english;
  auto* link = english.findChild<QPushButton*>("btnOperationVideo");
  ASSERT_NE(link, nullptr);
  EXPECT_EQ(link->text(), "demostration");
  QSignalSpy spy(&english, &OperateVideoWidget::linkClicked);
  link->click();
  EXPECT_EQ(spy.count(), 1);
  IniSetting::SetLanguage(0);
  OperateVideoWidget chinese;
  EXPECT_EQ(chinese.findChild<QPushButton*>("btnOperationVideo")->text(), QString::fromUtf8("操作视频"));
}
