// The attachment panel on the process's attachment block: the kinds it
// offers and the payload they drag, the tabs, the templates, "remove all",
// the display switch and the block's failure notes.
#include <QAbstractButton>
#include <QDrag>
#include <QFile>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>

#include <memory>
#include <set>
#include <string>
#include <utility>

#include "FileConstants.h"
#include "VTKOpenGLWidget.h"
#include "WorkbenchMessageBox.h"
#include "attachment/AttachmentFB.h"
#include "attachment/AttachmentObject.h"
#include "design/AttachmentButton.h"
#include "design/AttachmentMenu.h"
#include "design/AttachmentWidget.h"
#include "design/AutoAttachmentWidget.h"
#include "design/ManualAttachmentWidget.h"
#include "design/tests/SidePanelsFixture.h"
#include "widgets/MessageBoxFramelessWidget.h"
#include "widgets/StyledControls.h"

namespace side_panels_test {
namespace {

// Opens the process's attachment block before each test and closes it afterwards. The helpers read
// the block's own tooth map, so a test compares what a click did to the case, not what the panel
// says about it.
class AttachmentPanelTest : public SidePanelsTest {
 protected:
  void SetUp() override {
    SidePanelsTest::SetUp();
    // The cast gives null for a missing block or one of another class; the assertion then ends
    // SetUp, and gtest skips the test body, so no test uses a null block.
    block = dynamic_cast<AttachmentFB*>(manager->GetFunctionBlock(FB_ATTACHMENT));
    ASSERT_TRUE(block);
    manager->InitFunctionBlcok(FB_ATTACHMENT);
    manager->OpenFunctionBlcok(FB_ATTACHMENT);
  }
  void TearDown() override {
    // Tests install runners that capture their local counters by reference, so the runner has to
    // go before a later message could reach a counter that no longer exists.
    SetWorkbenchMessageRunner(nullptr);
    manager->CloseFunctionBlock(FB_ATTACHMENT);
    SidePanelsTest::TearDown();
  }
  int Count() const {
    int n = 0;
    for (const auto& entry : block->GetWholeAttachmentsOnToothInfoMap()) n += static_cast<int>(entry.second.size());
    return n;
  }
  // Tooth and kind of every attachment of the case.
  std::multiset<std::pair<int, std::string>> Placed() const {
    // A multiset, because the same kind may sit on one tooth more than once: a second a1 on a
    // tooth is a second entry, where a set would hide it. The order of adding does not matter to a
    // comparison.
    std::multiset<std::pair<int, std::string>> out;
    for (const auto& entry : block->GetWholeAttachmentsOnToothInfoMap())
      for (AttachmentObject* a : entry.second) out.insert({entry.first, a->GetName()});
    return out;
  }
  // An attachment of the kind at the tooth's FA point, as the rules add it.
  bool AddAt(std::string kind, int fdi) {
    ToothID id = FDIToToothID(fdi);
    // Zero is a success too; only a negative result means that nothing was placed.
    return block->AddAttachment(kind, id, 0) >= 0;
  }

  // Borrowed from the manager in SetUp; the fixture never deletes it.
  AttachmentFB* block = nullptr;
};

TEST_F(AttachmentPanelTest, TheManualPageOffersTwentyNineKindsWithTheirIcons) {
  ManualAttachmentWidget page;
  const QList<AttachmentButton*> buttons = page.KindButtons();
  ASSERT_EQ(buttons.size(), 29);
  for (int k = 0; k < 29; ++k) {
    // Seven rows of four, then the last kind alone in row 7. For k = 9, r is 2 and c is 1, which
    // gives the name c2 and the icon 2_1, as names count columns from one and icon files from
    // zero. For k = 28 the name is h1.
    const int r = k < 28 ? k / 4 : 7, c = k < 28 ? k % 4 : 0;
    const QString name = QString("abcdefgh"[r]) + QString::number(c + 1);
    AttachmentButton* button = buttons[k];
    EXPECT_EQ(button->KindName(), name);
    EXPECT_EQ(button->IconPath(), QString(":/images/attachment/imageAttachment_%1_%2.svg").arg(r).arg(c));
    EXPECT_TRUE(QFile::exists(button->IconPath())) << name.toStdString();
    EXPECT_EQ(button->DragPixmap().size(), QSize(32, 32));
    // An icon that failed to draw would leave no coloured pixel, and allGray would be true.
    EXPECT_FALSE(button->DragPixmap().toImage().allGray()) << name.toStdString();
    // The position on the page has to equal the block's own number for the kind, so reordering
    // either side alone fails here.
    EXPECT_EQ(AttachmentFB::FromString(name.toStdString()), k) << name.toStdString();
    EXPECT_TRUE(button->text().isEmpty());
  }
  EXPECT_EQ(page.width(), 220);
}

// Only this program's own drag with a kind the block knows is accepted by
// the 3-D view.
TEST_F(AttachmentPanelTest, TheDragCarriesExactlyTheTwoBytesOfTheKind) {
  AttachmentButton h1(":/images/attachment/imageAttachment_7_0.svg", "h1");
  // No QDrag takes the data over here, so the test has to delete it.
  std::unique_ptr<QMimeData> data(h1.MakeMimeData());
  EXPECT_EQ(data->formats(), QStringList{kAttachmentMimeFormat});
  EXPECT_EQ(kAttachmentMimeFormat, "text/Attachment");
  EXPECT_EQ(data->data("text/Attachment"), QByteArray("\x68\x31", 2));
  // The second argument is the drag's source widget. Qt knows it only for drags begun in the same
  // process, so null stands for a foreign one.
  EXPECT_EQ(VTKOpenGLWidget::AcceptedAttachmentName(data.get(), &h1), QByteArray("h1"));
  EXPECT_TRUE(VTKOpenGLWidget::AcceptedAttachmentName(data.get(), nullptr).isEmpty());  // another program's drag
  // Near misses, all with a valid format and source: an unknown name, a trailing zero byte, a
  // column the h row lacks, the wrong case, a name given twice, and no bytes at all.
  for (const QByteArray& foreign : {QByteArray("zz"), QByteArray("h1\0", 3), QByteArray("h4"), QByteArray("A1"),
                                    QByteArray("a1a1"), QByteArray()}) {
    QMimeData other;
    other.setData(kAttachmentMimeFormat, foreign);
    EXPECT_TRUE(VTKOpenGLWidget::AcceptedAttachmentName(&other, &h1).isEmpty()) << foreign.toHex().toStdString();
  }
}

TEST_F(AttachmentPanelTest, ARightOrMiddlePressStartsNothing) {
  ManualAttachmentWidget page;
  page.show();
  AttachmentButton* button = page.KindButtons().first();
  QSignalSpy clicks(button, &QAbstractButton::clicked);
  QSignalSpy pressed(button, &QAbstractButton::pressed);
  for (Qt::MouseButton b : {Qt::RightButton, Qt::MiddleButton}) {
    SendMouse(button, QEvent::MouseButtonPress, QPoint(10, 10), b, b);
    SendMouse(button, QEvent::MouseButtonRelease, QPoint(10, 10), b, Qt::NoButton);
  }
  EXPECT_EQ(clicks.count(), 0);
  EXPECT_EQ(pressed.count(), 0);
  EXPECT_FALSE(button->isDown());
  // A QDrag is a child of the widget that starts it, so a drag begun by these presses would be
  // found here.
  EXPECT_TRUE(button->findChildren<QDrag*>().isEmpty());
}

// Each button places what its rule places (the block's own call gives the
// same set), a second click places it again beside the first.
TEST_F(AttachmentPanelTest, TheTemplatesInTheirOrderEachPlaceTheirRule) {
  struct Row {
    const char* english;
    const char* chinese;
    AutoAttachmentType type;
  };
  const Row rows[] = {{"molar distalization", "磨牙远移", AUTO_ATTACHMENT_MOLAR_DISTALIZATION},
                      {"extract premolars", "拔前磨牙", AUTO_ATTACHMENT_PREMOLAR_EXTRACTION},
                      {"open bite", "开颌病例", AUTO_ATTACHMENT_OPEN_BITE},
                      {"deep overbite", "深覆颌病例", AUTO_ATTACHMENT_DEEP_OVERBITE},
                      {"scattered gaps", "散隙病例", AUTO_ATTACHMENT_GAP},
                      {"expansion", "扩弓病例", AUTO_ATTACHMENT_EXPAND_ARCH},
                      {"universal attachments", "通用附件", AUTO_ATTACHMENT_UNIVERSAL}};
  // Language 0 is Chinese and 1 English. The page is built anew after each change, so its captions
  // are made in the language just set.
  for (int language : {0, 1}) {
    IniSetting::SetLanguage(language);
    AutoAttachmentWidget page;
    const QList<BorderTextButton*> buttons = page.TemplateButtons();
    ASSERT_EQ(buttons.size(), 7);
    for (int i = 0; i < 7; ++i)
      EXPECT_EQ(buttons[i]->text(), QString::fromUtf8(language ? rows[i].english : rows[i].chinese));
  }
  AutoAttachmentWidget page;
  // Collects the placement of each template; seven different ones at the end show that no two
  // buttons stand for the same outcome.
  std::set<std::multiset<std::pair<int, std::string>>> distinct;
  for (int i = 0; i < 7; ++i) {
    // Both the block's own run and the click start from an empty case, otherwise their results
    // could not be compared.
    block->DeleteAllAttachment();
    block->AutoAddAttachment(rows[i].type);
    const auto expected = Placed();
    // With an empty expectation a button that does nothing would pass.
    ASSERT_FALSE(expected.empty()) << i;
    block->DeleteAllAttachment();
    page.TemplateButtons()[i]->click();
    EXPECT_EQ(Placed(), expected) << rows[i].english;
    page.TemplateButtons()[i]->click();  // nothing removed before it
    EXPECT_EQ(Placed().size(), 2 * expected.size()) << rows[i].english;
    distinct.insert(expected);
  }
  EXPECT_EQ(distinct.size(), 7u);
}

TEST_F(AttachmentPanelTest, RemoveAllDeletesEveryAttachmentOfBothJawsWithoutAsking) {
  ASSERT_TRUE(AddAt("a1", 11));
  ASSERT_TRUE(AddAt("c2", 36));
  ASSERT_EQ(Count(), 2);
  int asked = 0;
  // The comma expression counts the question and answers it with 1, so an unwanted one shows up in
  // the count instead of opening a box.
  SetWorkbenchMessageRunner([&asked](const QString&, const QString&, bool) { return ++asked, 1; });
  AttachmentWidget panel;
  panel.ManualPage()->RemoveAllButton()->click();
  EXPECT_EQ(Count(), 0);
  EXPECT_EQ(asked, 0);
  panel.ManualPage()->RemoveAllButton()->click();  // nothing left: still fine
  EXPECT_EQ(Count(), 0);
}

TEST_F(AttachmentPanelTest, TheTabsSwapThePagesBelowThemAndKeepBoth) {
  AttachmentWidget panel;
  panel.show();
  QApplication::processEvents();
  // A QPointer turns null when its widget is deleted, so the last check proves that both pages
  // outlived the swaps.
  QPointer<QWidget> manual = panel.ManualPage(), automatic = panel.AutoPage();
  EXPECT_EQ(panel.CurrentPage(), manual);
  EXPECT_TRUE(panel.ManualTab()->isChecked());
  const QPoint tabAt = panel.ManualTab()->pos();
  panel.ManualTab()->click();  // the page shown: nothing changes
  EXPECT_EQ(panel.CurrentPage(), manual);
  EXPECT_EQ(manual->parentWidget(), &panel);
  panel.AutoTab()->click();
  QApplication::processEvents();
  EXPECT_EQ(panel.CurrentPage(), automatic);
  EXPECT_TRUE(panel.AutoTab()->isChecked());
  EXPECT_FALSE(panel.ManualTab()->isChecked());
  EXPECT_EQ(automatic->parentWidget(), &panel);
  EXPECT_TRUE(automatic->isVisible());
  // The page not shown is taken out of the panel altogether. Without a parent it would be a window
  // of its own if visible, hence the next check.
  EXPECT_EQ(manual->parentWidget(), nullptr);
  EXPECT_FALSE(manual->isVisible());
  EXPECT_GT(automatic->y(), panel.AutoTab()->y());
  EXPECT_EQ(panel.ManualTab()->pos(), tabAt);
  panel.ClickButton(nullptr);  // no tab: nothing
  EXPECT_EQ(panel.CurrentPage(), automatic);
  panel.ManualTab()->click();
  EXPECT_EQ(panel.CurrentPage(), manual);
  EXPECT_TRUE(manual && automatic);
}

TEST_F(AttachmentPanelTest, TheDisplaySwitchShowsOnTwoHidesOnZeroAndIgnoresOne) {
  ASSERT_TRUE(AddAt("b1", 21));
  vtkActor* actor = nullptr;
  // Only one attachment was added, so the last actor found is the one wanted.
  for (const auto& entry : block->GetWholeAttachmentsOnToothInfoMap())
    for (AttachmentObject* a : entry.second) actor = a->GetActor();
  ASSERT_TRUE(actor);
  AttachmentWidget panel;
  struct Row {
    int state;
    bool shown;
  };
  // The rows run in order on one panel, because state 1 keeps whatever the row before it left:
  // hidden after 0, shown after 2. The numbers match Qt's unchecked, partially checked and
  // checked.
  const Row rows[] = {{0, false}, {1, false}, {2, true}, {1, true}, {0, false}};
  for (const Row& r : rows) {
    panel.OnAttachmentVisibleChanged(r.state);
    EXPECT_EQ(block->GetAttachmentVisible(), r.shown) << r.state;
    EXPECT_EQ(actor->GetVisibility() != 0, r.shown) << r.state;
  }
}

// The note box the user closes; a null payload or another id opens none.
TEST_F(AttachmentPanelTest, TheBlocksFailureNoteOpensAModalNoteBox) {
  for (int language : {0, 1}) {
    IniSetting::SetLanguage(language);
    AttachmentWidget panel;
    QString title, content;
    QSize size;
    std::pair<std::string, std::string> message{"critical", language ? "Failed to add attachment " : "附件添加失败"};
    int boxes = 0;
    auto closeTheBox = [&] {
      WhenModal([&] {
        auto* box = qobject_cast<MessageBoxFramelessWidget*>(QApplication::activeModalWidget());
        if (!box) return;
        ++boxes;
        // Size and texts are copied while the box is still open; the checks run after it has
        // closed.
        size = box->size();
        if (auto* label = box->findChild<QLabel*>("TxtTitle")) title = label->text();
        if (auto* label = box->findChild<QLabel*>("message_content")) content = label->text();
        box->slot_ok_clicked();
      });
    };
    block->NotifyObserver(SC_SHOW_MESSAGE_BOX, nullptr);
    // A complete message under another id, so that only the id can be the reason for ignoring it.
    std::pair<std::string, std::string> other{"critical", "ignored"};
    block->NotifyObserver(SC_ATTACHMENT_PICKED, nullptr);
    block->NotifyObserver(SC_FEATURE_TOOTH_SELECTED, &other);
    EXPECT_EQ(boxes, 0);
    // Has to be armed before the note is sent: the box is modal, and the notification returns only
    // once the box has been closed from inside.
    closeTheBox();
    block->NotifyObserver(SC_SHOW_MESSAGE_BOX, &message);
    EXPECT_EQ(boxes, 1);
    EXPECT_EQ(size, QSize(420, 220));
    EXPECT_EQ(title, language ? "note" : QString::fromUtf8("提示"));
    EXPECT_EQ(content, QString::fromUtf8(message.second.c_str()));
  }
}

TEST_F(AttachmentPanelTest, APanelGoneLeavesTheBlocksObservers) {
  int boxes = 0;
  // The runner takes the place of the real box, so nothing modal opens and each note is simply
  // counted.
  SetWorkbenchMessageRunner([&boxes](const QString&, const QString&, bool) { return ++boxes, 1; });
  std::pair<std::string, std::string> message{"critical", "Failed to add attachment "};
  {
    // The inner scope destroys the panel while the block lives on. Were the panel still
    // registered, the second note would reach a deleted object; the count staying at 1 shows it
    // has left.
    AttachmentWidget panel;
    block->NotifyObserver(SC_SHOW_MESSAGE_BOX, &message);
    EXPECT_EQ(boxes, 1);
  }
  block->NotifyObserver(SC_SHOW_MESSAGE_BOX, &message);
  EXPECT_EQ(boxes, 1);
}

TEST_F(AttachmentPanelTest, ThePopupBodyOnlySaysRemove) {
  AttachmentMenu body;
  QSignalSpy removes(&body, &AttachmentMenu::ClickBtnRemove);
  EXPECT_EQ(body.RemoveButton()->text(), "Remove");
  body.RemoveButton()->click();
  EXPECT_EQ(removes.count(), 1);
  EXPECT_EQ(body.objectName(), "AttachmentMenu");
}

// ---------------------------------------------------------------- screenshots

class AttachmentScreenshotTest : public SidePanelsLanguageTest {};

TEST_P(AttachmentScreenshotTest, BothPages) {
  QWidget view;
  Backdrop(view);
  // The view is the parent and deletes the panel with itself.
  auto* panel = new AttachmentWidget(&view);
  panel->setObjectName("mAttachmentWidget");  // as the main window names it
  panel->move(20, 20);
  view.resize(panel->width() + 40, 700);
  view.show();
  QApplication::processEvents();
  // The manual page comes first because a new panel shows it without a click.
  for (bool automatic : {false, true}) {
    if (automatic) panel->AutoTab()->click();
    QApplication::processEvents();
    // The two pages may differ in height, so the view is fitted again once the panel has settled,
    // leaving 20 pixels on every side.
    view.resize(panel->width() + 40, panel->height() + 40);
    QApplication::processEvents();
    const QImage shot =
        Saved(SaveScreenshot(view, Name(automatic ? "attachment_auto_page" : "attachment_manual_page")));
    const QRect body = InShot(panel, &view);
    // The pages are 220 wide; the tab row may widen the panel where the
    // font is wider than the program's own.
    EXPECT_EQ(panel->CurrentPage()->width(), 220);
    EXPECT_GE(panel->width(), 220);
    EXPECT_EQ(QColor(shot.pixel(body.center().x(), body.bottom() - 4)), QColor("#2A3843"));
    // One pixel in from the corner lies outside the rounding, so the backdrop must show through.
    EXPECT_EQ(QColor(shot.pixel(body.left() + 1, body.top() + 1)), QColor(120, 120, 120));  // the rounded corner
    // The shown tab in white, the other one dimmed.
    QPushButton* shown = automatic ? panel->AutoTab() : panel->ManualTab();
    QPushButton* other = automatic ? panel->ManualTab() : panel->AutoTab();
    EXPECT_TRUE(HasWhite(shot, InShot(shown, &view)));
    EXPECT_FALSE(HasWhite(shot, InShot(other, &view)));
    if (automatic) {
      for (BorderTextButton* button : panel->AutoPage()->TemplateButtons())
        EXPECT_TRUE(HasWhite(shot, InShot(button, &view))) << button->text().toStdString();
    } else {
      for (AttachmentButton* button : panel->ManualPage()->KindButtons()) {
        const QRect box = InShot(button, &view);
        // Four pixels are cut off each side to keep the button's edge out of the count; what is
        // bright inside comes from the icon.
        EXPECT_GT(Count(shot, box.adjusted(4, 4, -4, -4), Bright), 10) << button->KindName().toStdString();
        EXPECT_EQ(QColor(shot.pixel(box.left() + 3, box.center().y())), QColor(43, 52, 60));
      }
    }
  }
}

// The values are the two language numbers, so the test runs once for each.
INSTANTIATE_TEST_SUITE_P(BothLanguages, AttachmentScreenshotTest, ::testing::Values(0, 1));

}  // namespace
}  // namespace side_panels_test
