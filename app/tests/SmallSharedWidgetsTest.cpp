/*
 * Checks the patient panel and the video link as a user meets them: the texts they show, their
 * tool tips and the signals they send. The panel takes its data from CurrentCaseStore when
 * UpdatePatientInfo() is called, so the store is filled first. The link is built anew after each
 * change of language.
 */
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTextDocument>

#include "CurrentCaseStore.h"
#include "SettingsFixture.h"
#include "SmallSharedWidgets.h"
#include "widgets/EventRelayWidgets.h"

using SmallSharedWidgetsTest = SettingsFixture;

TEST_F(SmallSharedWidgetsTest, PatientPanelElidesTheNameAndKeepsItWholeInTheToolTip) {
  // Eighty wide letters in a 430 px label leave under 5.4 px for each, so the name has to be cut.
  const QString name = QString(80, QChar('W'));
  CurrentCaseStore::GetInstance().SetCaseAliasId("C-2026-001");
  CurrentCaseStore::GetInstance().SetPatientName(name);
  PatientInfoSmallWidget panel;
  panel.UpdatePatientInfo();
  const QList<QLabel*> labels = panel.findChildren<QLabel*>();
  EXPECT_EQ(panel.findChild<QLabel*>("txtCaseId")->text(), "C-2026-001");
  // The name label has no object name to search for, so it is recognised by its fixed width of
  // 430; changing that width in the panel breaks this search.
  const auto patient = std::find_if(labels.begin(), labels.end(),
                                    [](QLabel* l) { return l->width() == 430 && l->objectName().isEmpty(); });
  ASSERT_NE(patient, labels.end());
  EXPECT_NE((*patient)->text(), name);
  EXPECT_TRUE((*patient)->text().endsWith(QChar(0x2026)));
  EXPECT_TRUE((*patient)->toolTip().contains(name));

  QSignalSpy spy(&panel, &PatientInfoSmallWidget::MouseEnter);
  // The event is sent straight to the label, so the test needs neither a shown window nor a real
  // pointer.
  QEvent enter(QEvent::Enter);
  QApplication::sendEvent(panel.findChild<HoverLabel*>(), &enter);
  EXPECT_EQ(spy.count(), 1);
}

// The name is the server's text: its markup shows as written, in the label
// and in the 14 px tool tip.
TEST_F(SmallSharedWidgetsTest, PatientPanelShowsMarkupInTheNameAsText) {
  for (const QString name : {QString("Zhou <b>Ming</b> & co"), QString("<img src=x>"), QString("Li Wei")}) {
    SCOPED_TRACE(name.toStdString());
    CurrentCaseStore::GetInstance().SetPatientName(name);
    PatientInfoSmallWidget panel;
    panel.UpdatePatientInfo();
    QLabel* patient = nullptr;
    for (QLabel* label : panel.findChildren<QLabel*>())
      if (label->width() == 430 && label->objectName().isEmpty()) patient = label;
    ASSERT_NE(patient, nullptr);
    EXPECT_EQ(patient->textFormat(), Qt::PlainText);
    // A tool tip is rendered as rich text, so it is parsed the same way here. The plain text
    // equals the name only if the markup was escaped: an unescaped "Zhou <b>Ming</b> & co" would
    // come back as "Zhou Ming & co".
    QTextDocument tip;
    tip.setHtml(patient->toolTip());
    EXPECT_EQ(tip.toPlainText(), name);
    EXPECT_TRUE(patient->toolTip().startsWith("<font style='font-size:14px'>"));
  }
  // The store outlives the test, so the last name is taken out again.
  CurrentCaseStore::GetInstance().SetPatientName(QString());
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
