// What a user sees of the preparation panels in both languages: each panel
// drawn and saved under build/test-output/, 220 px wide, dark, with no text
// cut; and every picture the panels name is in the resources.
#include <QAbstractButton>
#include <QFile>
#include <QAbstractSlider>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include <algorithm>
#include <functional>

#include "wizard/AutoMarkFDIWidget.h"
#include "wizard/CutToothWidget.h"
#include "wizard/FillHoleWidget.h"
#include "wizard/GenerateToothRootWidget.h"
#include "wizard/GrindGumWidget.h"
#include "wizard/ManualMarkFDIWidget.h"
#include "wizard/LassoRemovalWidget.h"
#include "wizard/TrimModelToolbarWidget.h"
#include "wizard/TrimModelWidget.h"
#include "wizard/tests/PrepPanelFixture.h"

namespace {

using PrepPanelLookTest = PrepPanelFixture;

// Asks two things of each name: exists() shows that the path is registered in the resources, and
// loading it as a QImage shows that the picture can be decoded. The second can fail alone, as an
// svg loads only where Qt's SVG image plugin is available.
TEST_F(PrepPanelLookTest, EveryPictureThePanelsNameIsAResource) {
  const char* const names[] = {
      ":/images/imageFillHode.png",
      ":/images/imageRemoveBracket.png",
      ":/images/imageRemoveAttachment.png",
      ":/images/imageRiseButton.svg",
      ":/images/imageDropButton.svg",
      ":/images/imageSmoothButton.svg",
      ":/images/ico_tooth_state_missing.png",
      ":/images/ico_tooth_state_extract.png",
      ":/images/btnLink.svg",
  };
  for (const char* name : names) {
    EXPECT_TRUE(QFile::exists(name)) << name;
    EXPECT_FALSE(QImage(name).isNull()) << name;
  }
}

// Texts that do not fit where the panel puts them.
QStringList CutTexts(QWidget* panel) {
  // Works in three passes, over labels, description boxes and push buttons, each measured with the
  // widget's own font metrics. An empty list means that all texts fit; otherwise each entry gives
  // the text with its needed and actual size, which the caller joins into the failure message.
  QStringList cut;
  for (QLabel* label : panel->findChildren<QLabel*>()) {
    // isVisibleTo() asks whether the child would show if the panel did, so a child hidden on
    // purpose is skipped whether or not the panel itself is on screen.
    if (!label->isVisibleTo(panel) || label->text().isEmpty()) continue;
    // The rectangle is as wide as the label, and 1000 is just ample room downwards. Wrapped text
    // therefore grows in height and unwrapped text in width: a single line of 230 px in a label
    // 200 px wide gives a needed width of 230 and is reported.
    const QRect needed = label->fontMetrics().boundingRect(QRect(0, 0, label->width(), 1000),
                                                           label->wordWrap() ? Qt::TextWordWrap : 0, label->text());
    if (needed.width() > label->width() || needed.height() > label->height())
      cut << QString("%1 (%2 x %3 in %4 x %5)")
                 .arg(label->text())
                 .arg(needed.width())
                 .arg(needed.height())
                 .arg(label->width())
                 .arg(label->height());
  }
  for (QPlainTextEdit* box : panel->findChildren<QPlainTextEdit*>()) {
    if (!box->isVisibleTo(panel)) continue;
    // Measured against the viewport, not the box, because the frame takes its share of the box's
    // size. Wrapping bounds the width, so only the height is compared.
    const QRect needed = box->fontMetrics().boundingRect(QRect(0, 0, box->viewport()->width(), 1000), Qt::TextWordWrap,
                                                         box->toPlainText());
    if (needed.height() > box->viewport()->height())
      cut << QString("%1 (%2 high in %3)").arg(box->toPlainText()).arg(needed.height()).arg(box->viewport()->height());
  }
  for (QPushButton* button : panel->findChildren<QPushButton*>()) {
    if (!button->isVisibleTo(panel) || button->text().isEmpty()) continue;
    // A button's text stays on one line, so its width decides. An icon adds its own width and 4
    // px: 60 px of text beside a 16 px icon need 80 px.
    int needed = button->fontMetrics().horizontalAdvance(button->text());
    if (!button->icon().isNull()) needed += button->iconSize().width() + 4;
    if (needed > button->width())
      cut << QString("%1 (%2 wide in %3)").arg(button->text()).arg(needed).arg(button->width());
  }
  return cut;
}

// Controls that overlap one another or stick out of the panel.
QStringList Overlaps(QWidget* panel) {
  // Collects the visible controls first and then compares each with all that come after it, in the
  // panel's coordinates. An empty result means that nothing overlaps or sticks out.
  QList<QWidget*> leaves;
  for (QWidget* w : panel->findChildren<QWidget*>()) {
    if (!w->isVisibleTo(panel)) continue;
    // Only these kinds count, subclasses included. Plain containers and frames are left out, since
    // they cover their own children by design.
    if (qobject_cast<QLabel*>(w) || qobject_cast<QLineEdit*>(w) || qobject_cast<QAbstractButton*>(w) ||
        qobject_cast<QAbstractSlider*>(w) || qobject_cast<QPlainTextEdit*>(w))
      leaves << w;
  }
  // A control inside another (the link button in its row) is not an overlap.
  const auto inside = [](QWidget* a, QWidget* b) { return b->isAncestorOf(a) || a->isAncestorOf(b); };
  QStringList found;
  // A label is named by its text, other controls by their object name, so that a failure can be
  // matched to what is on screen.
  const auto name = [](QWidget* w) {
    const auto* label = qobject_cast<QLabel*>(w);
    return QString("%1 %2").arg(w->metaObject()->className(), label ? label->text() : w->objectName());
  };
  for (int i = 0; i < leaves.size(); ++i) {
    // A child's position is relative to its direct parent; mapTo() brings controls from different
    // containers into one coordinate system.
    const QRect a(leaves[i]->mapTo(panel, QPoint(0, 0)), leaves[i]->size());
    if (!panel->rect().contains(a)) found << name(leaves[i]) + " outside";
    // Starting at i + 1 reports each pair once and never compares a control with itself.
    for (int j = i + 1; j < leaves.size(); ++j) {
      const QRect b(leaves[j]->mapTo(panel, QPoint(0, 0)), leaves[j]->size());
      // Controls that merely touch do not intersect: one 100 px wide at x = 0 ends at pixel 99,
      // and its neighbour may start at 100.
      if (!inside(leaves[i], leaves[j]) && a.intersects(b)) found << name(leaves[i]) + " / " + name(leaves[j]);
    }
  }
  return found;
}

// Builds the window once per language, then shows each panel and checks its width, height, right
// edge, texts and overlaps. SCOPED_TRACE adds the language and the panel's name to each failure.
TEST_F(PrepPanelLookTest, EveryPanelInBothLanguages) {
  for (int language : {1, 0}) {
    Build(language);
    // A fatal failure inside Build() only returns from Build(), so it has to be asked for here
    // before the panels are used.
    ASSERT_FALSE(HasFatalFailure());
    SCOPED_TRACE(language);
    WizardPanelHost& host = Host();
    host.ManualMarkFdi()->SetIsUpper(false);
    host.CutTooth()->SetIsUpper(true);
    host.GenerateToothRoot()->SetIsUpper(false);
    struct Row {
      const char* name;
      QWidget* panel;
      int width;
    };
    // A width of 0 stands for "not checked"; the other panels must be exactly 220 px wide.
    const Row rows[] = {
        // The column is as wide as its labels need.
        {"trim_toolbar", host.TrimToolbar(), 0},       {"trim_model", host.TrimModel(), 220},
        {"grind_gum", host.GrindGum(), 220},           {"fill_hole", host.FillHole(), 220},
        {"remove_bracket", host.RemoveBracket(), 220}, {"remove_attach", host.RemoveAttach(), 220},
        {"auto_mark_fdi", host.AutoMarkFdi(), 220},    {"manual_mark_fdi", host.ManualMarkFdi(), 220},
        {"cut_tooth", host.CutTooth(), 220},           {"generate_tooth_root", host.GenerateToothRoot(), 220},
    };
    for (const Row& row : rows) {
      SCOPED_TRACE(row.name);
      // Has to come before the size checks: it shows the panel, and the checks below read the
      // sizes that the layout has given by then.
      const QImage image = Shoot(row.panel, row.name);
      if (row.width) EXPECT_EQ(row.panel->width(), row.width);
      // The panel is not squeezed below what its content asks for.
      QWidget* panel = row.panel;
      // With wrapped text the height depends on the width, so heightForWidth() is asked at the
      // actual width where the panel supports it, and the plain size hint is used otherwise.
      EXPECT_GE(panel->height(),
                panel->hasHeightForWidth() ? panel->heightForWidth(panel->width()) : panel->sizeHint().height());
      // Dark all down its right edge, where it meets the window's side:
      // the panel's colour, or a section line on it.
      const QColor dark("#343F48"), line(43, 52, 60);
      // The column checked lies 3 px in from the image's right side, without the top and bottom 12
      // px. The colours are compared exactly, so even a slightly blended pixel fails.
      for (int y = 12; y < image.height() - 12; ++y) {
        const QColor edge = image.pixelColor(image.width() - 3, y);
        EXPECT_TRUE(edge == dark || edge == line) << y << " " << edge.name().toStdString();
      }
      EXPECT_EQ(CutTexts(row.panel).join("; ").toStdString(), "");
      EXPECT_EQ(Overlaps(row.panel).join("; ").toStdString(), "");
      row.panel->hide();
    }
  }
}

// The description boxes keep the heights the panels give them, which hold
// their texts in both languages.
TEST_F(PrepPanelLookTest, DescriptionHeightsPerLanguage) {
  for (int language : {1, 0}) {
    Build(language);
    ASSERT_FALSE(HasFatalFailure());
    SCOPED_TRACE(language);
    struct Row {
      const char* panel;
      QWidget* widget;
      // One height for each box. The grind row, for example, expects a single box of 130 px in
      // English and 60 px in Chinese.
      QList<int> english, chinese;  // top to bottom
    };
    WizardPanelHost& host = Host();
    const Row rows[] = {
        {"grind", host.GrindGum(), {130}, {60}},
        {"fill hole", host.FillHole(), {44, 60}, {44, 60}},
        {"remove bracket", host.RemoveBracket(), {88}, {88}},
        {"remove attachment", host.RemoveAttach(), {118}, {88}},
        {"manual numbering", host.ManualMarkFdi(), {88}, {88}},
        {"segmentation", host.CutTooth(), {94}, {74}},
        {"root", host.GenerateToothRoot(), {58}, {58}},
    };
    for (const Row& row : rows) {
      SCOPED_TRACE(row.panel);
      QList<QPlainTextEdit*> boxes = row.widget->findChildren<QPlainTextEdit*>();
      // findChildren() follows the object tree, not the layout, so the boxes are sorted by their y
      // in the panel to match the order of the expected lists.
      std::sort(boxes.begin(), boxes.end(), [&](QPlainTextEdit* a, QPlainTextEdit* b) {
        return a->mapTo(row.widget, QPoint(0, 0)).y() < b->mapTo(row.widget, QPoint(0, 0)).y();
      });
      QList<int> heights;
      for (QPlainTextEdit* box : boxes) heights << box->height();
      // Comparing whole lists also checks the number of boxes: a panel with one box too many or
      // too few fails even if the other heights are right.
      EXPECT_EQ(heights, English() ? row.english : row.chinese);
    }
  }
}

}  // namespace
