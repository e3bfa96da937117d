// The segmentation, root and finish steps' panels: the drag range that the
// segmentation panel sends itself, the titles and links per jaw, and the
// finish chart over the root block's tooth states, as painted.
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <map>

#include "anatomy/VirtualRootFB.h"
#include "core/MouthObject.h"
#include "core/ToothObject.h"
#include "prepare/SplitTeethFB.h"
#include "tests/support/SyntheticCase.h"
#include "tests/support/TestOutput.h"
#include "widgets/StyledControls.h"
#include "wizard/CutToothWidget.h"
#include "wizard/FinishSplittingToothWidget.h"
#include "wizard/GenerateToothRootWidget.h"
#include "wizard/StateViewManager.h"
#include "wizard/ToothStateButton.h"
#include "wizard/tests/PrepPanelFixture.h"

namespace {

// The helpers fetch their widgets on each call instead of keeping pointers, because Build() makes
// the panels anew and a kept pointer would be left dangling.
class SegmentationPanelsTest : public PrepPanelFixture {
 protected:
  CutToothWidget* Cut() { return Host().CutTooth(); }
  Slider* DragRange() { return Child<Slider>(Cut(), "Slider"); }
  QString Title(QWidget* panel) { return Child<QLabel>(panel, "txtTitle")->text(); }
};

// Every value the block is given, in order.
class DragRangeLog : public QObject {
 public:
  // Notes what the block holds when the slider changes, not the slider's own value. Slots run in
  // the order they were connected, so this relies on the one that passes the value to the block
  // being connected first. The log as context object ends the connection when it is destroyed.
  DragRangeLog(Slider* slider, SplitTeethFB* block) {
    connect(slider, &Slider::valueChanged, this, [this, block] { values.push_back(block->GetDragInfectRange()); });
  }
  std::vector<int> values;
};

// Walks through entering, dragging to 0, leaving and entering the next step. The log has to end as
// 0, 2: one value from the drag and one from the reset.
TEST_F(SegmentationPanelsTest, DragRangeReachesTheBlockAndIsResetOnLeaving) {
  EXPECT_EQ(m_seeds->GetDragInfectRange(), 2);
  EXPECT_EQ(DragRange()->value(), 2);
  EXPECT_EQ(DragRange()->minimum(), 0);
  EXPECT_EQ(DragRange()->maximum(), 2);
  DragRangeLog log(DragRange(), m_seeds);
  StateViewManager* views = StateViewManager::GetInstance();

  // The slider already stands at 2, and valueChanged comes only on a change, so entering must
  // leave the log empty.
  emit views->ShowCutToothWidget(true, true);
  EXPECT_TRUE(log.values.empty()) << "entering sends nothing";
  DragRange()->setValue(0);
  EXPECT_EQ(m_seeds->GetDragInfectRange(), 0);
  // Leaving puts the slider from 0 back to 2, and that change carries the 2 to the block.
  emit views->ShowCutToothWidget(false, true);
  EXPECT_EQ(m_seeds->GetDragInfectRange(), 2);
  // The other jaw's step starts at 2 again, so the log must not grow.
  emit views->ShowCutToothWidget(true, false);
  EXPECT_EQ(log.values, (std::vector<int>{0, 2})) << "leaving sends 2 once, the next step nothing";
  EXPECT_EQ(DragRange()->value(), 2);
}

TEST_F(SegmentationPanelsTest, TitlesAndLinksFollowTheJaw) {
  for (int language : {1, 0}) {
    Build(language);
    ASSERT_FALSE(HasFatalFailure());
    SCOPED_TRACE(language);
    StateViewManager* views = StateViewManager::GetInstance();
    // The title pairs are indexed by k below, 0 for English and 1 for Chinese; the keys are the
    // same in both languages.
    struct Row {
      bool upper;
      const char* cutTitle[2];  // English, Chinese
      const char* rootTitle[2];
      const char* cutKey;
      const char* rootKey;
    };
    // The segmentation titles have the dot after the jaw word, the root
    // titles a space on both sides of it.
    const Row rows[] = {
        {false,
         {"mandibular· segmentation", "下颌·分牙"},
         {"mandibular · tooth root", "下颌·牙根"},
         "auto_play_mandible_split_tooth",
         "auto_play_mandible_tooth_root"},
        {true,
         {"maxillary· segmentation", "上颌·分牙"},
         {"maxillary · tooth root", "上颌·牙根"},
         "auto_play_maxillary_split_tooth",
         "auto_play_maxillary_tooth_root"},
    };
    for (const Row& row : rows) {
      const int k = English() ? 0 : 1;
      // The title is right by the time the panel shows.
      QString titleWhenShown;
      // An event filter sees the Show event before the panel handles it, so it reads the title as
      // it stands at that moment. A title set only after showing would look right later but not
      // here. Returning false lets the event go on to the panel.
      struct ShowWatch : QObject {
        std::function<void()> onShow;
        bool eventFilter(QObject*, QEvent* e) override {
          if (e->type() == QEvent::Show) onShow();
          return false;
        }
      } watch;
      watch.onShow = [&] { titleWhenShown = Title(Cut()); };
      Cut()->installEventFilter(&watch);
      emit views->ShowCutToothWidget(true, row.upper);
      Cut()->removeEventFilter(&watch);
      // If the panel had sent no Show event, titleWhenShown would still be empty and this would
      // fail too.
      EXPECT_EQ(titleWhenShown, QString::fromUtf8(row.cutTitle[k]));
      emit views->ShowGenerateToothRootWidget(true, row.upper);
      EXPECT_EQ(Title(Host().GenerateToothRoot()), QString::fromUtf8(row.rootTitle[k]));

      // Made anew for each jaw, so that both counts start at 0 and the first entry belongs to this
      // row's click.
      QSignalSpy cutVideo(Cut(), &CutToothWidget::triggerOnOperateVideoPlay);
      QSignalSpy rootVideo(Host().GenerateToothRoot(), &GenerateToothRootWidget::triggerOnOperateVideoPlay);
      QTest::mouseClick(Child<QPushButton>(Cut(), "btnOperationVideo"), Qt::LeftButton);
      QTest::mouseClick(Child<QPushButton>(Host().GenerateToothRoot(), "btnOperationVideo"), Qt::LeftButton);
      // Fatal, because the first entry of each spy is read right below.
      ASSERT_EQ(cutVideo.count(), 1);
      ASSERT_EQ(rootVideo.count(), 1);
      EXPECT_EQ(cutVideo.at(0).at(0).toString(), row.cutKey);
      EXPECT_EQ(rootVideo.at(0).at(0).toString(), row.rootKey);
      // Both panels have to be hidden before the next row: a panel that is still visible gets no
      // new Show event, and the filter would catch no title.
      emit views->ShowCutToothWidget(false, row.upper);
      emit views->ShowGenerateToothRootWidget(false, row.upper);
      EXPECT_FALSE(Cut()->isVisible());
      EXPECT_FALSE(Host().GenerateToothRoot()->isVisible());
    }
  }
}

// ---------------------------------------------------------------- finish chart

// A cell drawn on its own, over nothing.
QImage Paint(ToothStateButton* cell) {
  // Starts fully transparent and renders without the window background, so a pixel the cell does
  // not paint keeps alpha 0. The tests can then read the cell's own alpha values from the image.
  QImage image(cell->sizeHint(), QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  cell->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
  return image;
}

// Compares red, green and blue one by one and leaves alpha out; callers that care about alpha
// check it separately.
bool Near(const QColor& a, const QColor& b, int tolerance) {
  return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
         std::abs(a.blue() - b.blue()) <= tolerance;
}

// Pixels of the colour (alpha ignored, at least half covered) inside the rectangle.
int CountColour(const QImage& image, const QRect& in, const QColor& colour, int tolerance = 24) {
  // bottom() and right() are the last pixels inside a QRect, hence the <= in both loops.
  int count = 0;
  for (int y = in.top(); y <= in.bottom(); ++y)
    for (int x = in.left(); x <= in.right(); ++x) {
      const QColor c = image.pixelColor(x, y);
      // The missing cell's background has alpha 118 and passes the first test, but its grey of 227
      // is 104 away from the missing stroke's red of 123, so it is not taken for the icon.
      if (c.alpha() >= 110 && Near(c, colour, tolerance)) ++count;
    }
  return count;
}

// The icons' own strokes; the number sits in the middle of the square, so
// they are looked for around it.
const QColor kMissingStroke(123, 135, 145);
const QColor kExtractStroke(224, 71, 76);
// The four bands form a frame over pixels 3 to 29 of the square: rows 3 to 9, rows 27 to 29, and
// between them columns 3 to 7 and 26 to 29. They do not overlap, so no pixel is counted twice.
int IconPixels(const QImage& image, const QColor& stroke) {
  int count = 0;
  for (const QRect& band : {QRect(3, 3, 27, 7), QRect(3, 27, 27, 3), QRect(3, 10, 5, 17), QRect(26, 10, 4, 17)})
    count += CountColour(image, band, stroke, 30);
  return count;
}

// The background at a point of the cell square away from number and icon.
QColor Background(const QImage& image) { return image.pixelColor(1, 18); }

// Sends the event straight to the cell, so the result does not depend on where the real mouse
// pointer is. It is handled before the call returns, and the cell can be painted at once.
void Hover(ToothStateButton* cell, bool on) {
  QEvent event(on ? QEvent::Enter : QEvent::Leave);
  QApplication::sendEvent(cell, &event);
}

class FinishChartTest : public SegmentationPanelsTest {
 protected:
  // An upper jaw only: 17 pulled out, 16 implant, 15 crown, 14 bridge,
  // 13 ordinary, the rest of the teeth absent.
  void BuildUpperOnlyCase() {
    // The teeth are given by the data's own ids, which for this quadrant are 19 less the chart's
    // number: id 2 is tooth 17 and id 6 is tooth 13.
    molvra::test::SyntheticCaseOptions options;
    options.lower = false;
    options.teeth = {2, 3, 4, 5, 6};
    molvra::test::BuildSyntheticCase(data, root + "/synthetic", "case_0522", options);
    MouthObject* mouth = data.GetMouthObject();
    mouth->GetToothObject(2)->SetIsPullOut(true);
    mouth->GetToothObject(3)->SetToothType(TOOTH_TYPE_IMPLANT);
    mouth->GetToothObject(4)->SetToothType(TOOTH_TYPE_CROWN);
    mouth->GetToothObject(5)->SetToothType(TOOTH_TYPE_BRIDGE);
    mouth->GetToothObject(6)->SetToothType(0);
  }
  // Looks the cells up by chart number. The pointers belong to the present panel, so the map has
  // to be made again after each Build().
  std::map<int, ToothStateButton*> Cells() {
    std::map<int, ToothStateButton*> cells;
    for (ToothStateButton* cell : Host().FinishSplitting()->Buttons()) cells[cell->GetToothFDI()] = cell;
    return cells;
  }
};

TEST_F(FinishChartTest, CellsAreInChartOrder) {
  QList<int> order;
  for (ToothStateButton* cell : Host().FinishSplitting()->Buttons()) {
    order << cell->GetToothFDI();
    EXPECT_EQ(cell->text(), QString::number(cell->GetToothFDI()));
    EXPECT_EQ(cell->sizeHint(), QSize(37, 55));
    EXPECT_EQ(cell->minimumSizeHint(), QSize(37, 55));
    // With no case loaded, each cell still has the ordinary state 6.
    EXPECT_EQ(cell->GetToothState(), 6);
  }
  EXPECT_EQ(order, (QList<int>{18, 17, 16, 15, 14, 13, 12, 11, 21, 22, 23, 24, 25, 26, 27, 28,
                               48, 47, 46, 45, 44, 43, 42, 41, 31, 32, 33, 34, 35, 36, 37, 38}));
  // Upper right above lower right, seen from the front.
  const std::map<int, ToothStateButton*> cells = Cells();
  // Positions are settled by the layout when the panel is shown, so this has to come before at()
  // is used.
  Host().ShowFinishSplittingToothWidget(true);
  const auto at = [&](int fdi) { return cells.at(fdi)->mapTo(Host().FinishSplitting(), QPoint(0, 0)); };
  EXPECT_LT(at(18).x(), at(11).x());
  EXPECT_LT(at(11).x(), at(21).x());
  EXPECT_LT(at(21).x(), at(28).x());
  EXPECT_EQ(at(18).x(), at(48).x());
  EXPECT_LT(at(18).y(), at(48).y());
}

TEST_F(FinishChartTest, StatesOfAnUpperOnlyCaseAsTheRootBlockReportsThem) {
  BuildUpperOnlyCase();
  // Goes through the signal, as a change of step does, so the states are those the panel fetched
  // on being shown.
  emit StateViewManager::GetInstance()->ShowFinishSplittingToothWidget(true);
  ASSERT_TRUE(Host().FinishSplitting()->isVisible());
  const std::map<int, ToothStateButton*> cells = Cells();
  const std::map<int, int> expected = {{17, 5}, {16, 1}, {15, 2}, {14, 3}, {13, 6}};
  for (const auto& [fdi, cell] : cells) {
    // Five of the 32 cells are listed in expected; the other 27, among them the whole lower row,
    // must report 4.
    int state = 4;  // no tooth there, every lower one included
    if (expected.count(fdi)) state = expected.at(fdi);
    EXPECT_EQ(cell->GetToothState(), state) << fdi;
  }
  for (int fdi : {31, 38, 41, 48}) {
    SCOPED_TRACE(fdi);
    const QImage image = Paint(cells.at(fdi));
    EXPECT_TRUE(Near(Background(image), QColor(227, 227, 227), 2));
    // Checked apart from the colour because Near() ignores alpha.
    EXPECT_NEAR(Background(image).alpha(), 118, 2);
    EXPECT_GT(IconPixels(image, kMissingStroke), 20);
  }
}

// Paints one cell outside any panel in each state, with and without the mouse over it, and checks
// background, number, icons and tag. The loop goes on with the same cell, so what one state drew
// must not stay behind in the next.
TEST_F(FinishChartTest, CellsPaintTheirStates) {
  ToothStateButton cell(14);
  const QRect square(0, 0, 37, 37);
  const QRect tag(0, 34, 37, 20);
  struct Row {
    int state;
    QColor background, hovered;  // invalid: nothing drawn there
    QColor numberPen;
    bool missingIcon, extractIcon, tag;
  };
  const QColor none;
  const QColor normalPen(54, 71, 81), highlight(224, 106, 40);
  const QColor restored(255, 227, 211, 68), restoredHover(255, 227, 211, 130);
  // Restorations and the pulled-out tooth keep their colour under the mouse and rise from alpha 68
  // to 130. The missing tooth does not react, and the ordinary one has a background only while
  // hovered.
  const Row rows[] = {
      {1, restored, restoredHover, highlight, false, false, true},
      {2, restored, restoredHover, highlight, false, false, true},
      {3, restored, restoredHover, highlight, false, false, true},
      {4, QColor(227, 227, 227, 118), QColor(227, 227, 227, 118), normalPen, true, false, false},
      {5, QColor(255, 196, 196, 68), QColor(255, 196, 196, 130), normalPen, false, true, false},
      {6, none, QColor(255, 255, 255, 130), normalPen, false, false, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.state);
    cell.SetToothState(row.state);
    for (bool hovered : {false, true}) {
      SCOPED_TRACE(hovered);
      Hover(&cell, hovered);
      const QImage image = Paint(&cell);
      const QColor expected = hovered ? row.hovered : row.background;
      const QColor drawn = Background(image);
      if (expected.isValid()) {
        EXPECT_TRUE(Near(drawn, expected, 2)) << drawn.name().toStdString();
        EXPECT_NEAR(drawn.alpha(), expected.alpha(), 2);
      } else {
        EXPECT_EQ(drawn.alpha(), 0);
      }
      // The number is looked for in the middle, pixels 8 to 28 both ways, with a narrow tolerance
      // of 12.
      EXPECT_GT(CountColour(image, QRect(8, 8, 21, 21), row.numberPen, 12), 8);
      // Compares the presence of each icon with the row, so an icon drawn in the wrong state fails
      // just as a missing one does.
      EXPECT_EQ(IconPixels(image, kMissingStroke) > 20, row.missingIcon);
      EXPECT_EQ(IconPixels(image, kExtractStroke) > 20, row.extractIcon);
      // The tag is known by its violet. For states without one, the check that follows uses a
      // tolerance of 255, which any colour meets, and so counts all pixels of alpha 110 or more
      // from row 38 down.
      EXPECT_EQ(CountColour(image, tag, QColor(122, 107, 251), 12) > 30, row.tag);
      // Nothing but the tag below the square.
      if (!row.tag) EXPECT_EQ(CountColour(image, QRect(0, 38, 37, 17), QColor(122, 107, 251), 255), 0);
    }
  }
  Hover(&cell, false);
}

// The restorations differ by their tags alone, and every tag fits its
// outline (35 px wide, less its 1 px pen) in both languages.
TEST_F(FinishChartTest, RestorationTagsInBothLanguages) {
  for (int language : {1, 0}) {
    Build(language);
    ASSERT_FALSE(HasFatalFailure());
    SCOPED_TRACE(language);
    std::vector<QImage> tags;
    for (int state : {1, 2, 3}) {
      ToothStateButton cell(14);
      cell.SetToothState(state);
      // Cuts out rows 36 to 51, the strip with the tag, so that the comparison does not depend on
      // the square above.
      tags.push_back(Paint(&cell).copy(0, 36, 37, 16));
    }
    EXPECT_NE(tags[0], tags[1]);
    EXPECT_NE(tags[1], tags[2]);
    QFont font;
    // A size in pixels keeps the measured widths independent of the display's resolution, as the
    // limit of 34 is in pixels too.
    font.setPixelSize(9);
    const QFontMetrics metrics(font);
    for (const char* text : {"implant", "crown", "bridge", "种", "冠", "桥"})
      EXPECT_LE(metrics.horizontalAdvance(QString::fromUtf8(text)), 34) << text;
  }
}

TEST_F(FinishChartTest, ChartWithEveryStateLooksRight) {
  for (int language : {1, 0}) {
    Build(language);
    ASSERT_FALSE(HasFatalFailure());
    BuildUpperOnlyCase();
    Host().ShowFinishSplittingToothWidget(true);
    const std::map<int, ToothStateButton*> cells = Cells();
    // Set before the shot, so that the saved picture shows the hovered background; the Leave event
    // afterwards puts the cell back.
    Hover(cells.at(13), true);  // one ordinary tooth under the mouse
    const QImage image = Shoot(Host().FinishSplitting(), "finish_chart");
    Hover(cells.at(13), false);
    // Four group frames side by side in two rows, every cell whole.
    EXPECT_EQ(Host().FinishSplitting()->size(), image.size());
    // The exact size shows that the layout has neither squeezed nor stretched a cell.
    for (const auto& [fdi, cell] : cells) EXPECT_EQ(cell->size(), QSize(37, 55)) << fdi;
    // The pulled-out tooth's red icon is there.
    const QRect extracted(cells.at(17)->mapTo(Host().FinishSplitting(), QPoint(0, 0)), QSize(37, 37));
    EXPECT_GT(CountColour(image, extracted, kExtractStroke, 30), 20);
  }
}

}  // namespace
