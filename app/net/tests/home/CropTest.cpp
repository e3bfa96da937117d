/*
 * Checks the crop box, the label that holds it and the dialog built on both, by sending mouse and
 * key events and comparing the resulting geometry. CropFixture puts a box of known place and ratio
 * mode on a 400 x 300 label. A grab point is given in box coordinates but a target in label
 * coordinates, and the target is converted at each event because the box itself moves during a
 * drag. The last test goes through the dialog and its zoom controls with a real picture file.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QPushButton>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>

#include "app/widgets/tests/WidgetTestUtil.h"
#include "net/CropBox.h"
#include "net/ImageShowLabel.h"
#include "net/ModifyImageFramelessWidget.h"
#include "net/ModifyImageWidget.h"

namespace {

// A 400 x 300 label with a box at `box` in the ratio mode given.
struct CropFixture {
  explicit CropFixture(QRect box, int ratioMode) {
    // The label has the size of the picture, so label and picture coordinates are the same.
    label.resize(400, 300);
    QImage picture(400, 300, QImage::Format_RGB32);
    // The colour of each pixel follows from its position, so a crop shows where it was taken.
    for (int y = 0; y < 300; ++y)
      for (int x = 0; x < 400; ++x) picture.setPixel(x, y, qRgb(x % 256, y % 256, (x * y) % 256));
    label.SetImage(QPixmap::fromImage(picture));
    Box()->setGeometry(box);
    label.SetCropRatioMode(ratioMode);
  }
  CropBox* Box() { return label.GetCropBox(); }
  // Hover at `grab` (box coordinates), press, drag to `to` (label
  // coordinates), release.
  void Drag(QPoint grab, QPoint to, bool release = true) {
    SendMouse(Box(), QEvent::MouseMove, grab, Qt::NoButton, Qt::NoButton);
    SendMouse(Box(), QEvent::MouseButtonPress, grab, Qt::LeftButton, Qt::LeftButton);
    MoveTo(to);
    if (release) Release(to);
  }
  void MoveTo(QPoint to) {
    // mapFromParent() uses the place of the box at this moment; a point converted earlier would be
    // off once the box has moved.
    SendMouse(Box(), QEvent::MouseMove, Box()->mapFromParent(to), Qt::NoButton, Qt::LeftButton);
  }
  void Release(QPoint to) {
    SendMouse(Box(), QEvent::MouseButtonRelease, Box()->mapFromParent(to), Qt::LeftButton, Qt::NoButton);
  }
  void Key(QEvent::Type type, Qt::Key key) {
    QKeyEvent event(type, key, type == QEvent::KeyPress ? Qt::AltModifier : Qt::NoModifier);
    QApplication::sendEvent(Box(), &event);
  }

  ImageShowLabel label;
};

}  // namespace

// The edge under the mouse is part of the box, hence the extra pixel: a right edge dragged to 300
// from a left of 50 gives 300 - 50 + 1 = 251. In the row for the left edge in mode 2, the right
// edge 299 and the bottom 199 stay; left 150 gives width 150, so the top rises to 50. Moves keep
// the size and stop where the box meets the label, at 400 - 150 = 250 and 300 - 150 = 150.
TEST(CropBox, DragsFollowTheirKindRatioAndLimits) {
  struct Row {
    const char* name;
    QRect start;
    int ratioMode;
    bool fixed;
    QPoint grab;  // in the box
    QPoint to;    // in the label
    QRect expected;
  };
  const Row rows[] = {
      {"mode 0, top edge below the bottom stops at height 100", QRect(50, 50, 150, 150), 0, false, QPoint(75, 2),
       QPoint(120, 280), QRect(50, 100, 150, 100)},
      {"mode 0, right edge follows the mouse", QRect(50, 50, 150, 150), 0, false, QPoint(149, 75), QPoint(300, 10),
       QRect(50, 50, 251, 150)},
      {"mode 0, bottom-left corner moves both edges", QRect(100, 50, 150, 150), 0, false, QPoint(2, 148),
       QPoint(40, 260), QRect(40, 50, 210, 211)},
      {"mode 2, right edge grows down and stops at the bottom, square", QRect(0, 0, 100, 100), 2, false, QPoint(99, 50),
       QPoint(390, 50), QRect(0, 0, 301, 301)},
      {"mode 2, left edge drives the top-left corner", QRect(200, 100, 100, 100), 2, false, QPoint(1, 50),
       QPoint(150, 50), QRect(150, 50, 150, 150)},
      {"fixed box: a press in the corner band moves it", QRect(50, 50, 150, 150), 0, true, QPoint(2, 2),
       QPoint(102, 62), QRect(100, 60, 150, 150)},
      {"moves stop at the right and bottom edges", QRect(50, 50, 150, 150), 0, false, QPoint(75, 75), QPoint(390, 290),
       QRect(250, 150, 150, 150)},
      {"moves stop at the left and top edges", QRect(50, 50, 150, 150), 0, false, QPoint(75, 75), QPoint(10, 5),
       QRect(0, 0, 150, 150)},
  };
  for (const Row& row : rows) {
    // A fresh label per row, so no drag starts from the result of another.
    CropFixture crop(row.start, row.ratioMode);
    crop.Box()->SetFixed(row.fixed);
    crop.Drag(row.grab, row.to);
    EXPECT_EQ(crop.Box()->geometry(), row.expected) << row.name;
  }
}

// Alt works in the middle of a drag: the button stays down from the press to the Release() near
// the end, while the ratio mode goes from 0 to 2 and back.
TEST(CropBox, AltMakesACornerDragSquareUntilReleased) {
  CropFixture crop(QRect(20, 20, 200, 100), 0);
  // Bottom-right corner, dragged with Alt held.
  SendMouse(crop.Box(), QEvent::MouseMove, QPoint(198, 98), Qt::NoButton, Qt::NoButton);
  SendMouse(crop.Box(), QEvent::MouseButtonPress, QPoint(198, 98), Qt::LeftButton, Qt::LeftButton);
  crop.Key(QEvent::KeyPress, Qt::Key_Alt);
  EXPECT_EQ(crop.Box()->RatioMode(), 2);
  crop.MoveTo(QPoint(240, 130));
  EXPECT_EQ(crop.Box()->width(), crop.Box()->height());
  // The mouse asks for 240 - 20 + 1 = 221 across but only 130 - 20 + 1 = 111 down; the larger side
  // sets the square.
  EXPECT_EQ(crop.Box()->geometry(), QRect(20, 20, 221, 221));
  crop.Key(QEvent::KeyRelease, Qt::Key_Alt);
  EXPECT_EQ(crop.Box()->RatioMode(), 0);
  // Free again: the corner follows the mouse in both directions.
  crop.MoveTo(QPoint(300, 150));
  crop.Release(QPoint(300, 150));
  EXPECT_EQ(crop.Box()->geometry(), QRect(QPoint(20, 20), QPoint(300, 150)));
}

TEST(ImageShowLabel, BoxSizeResetsMovesToTheCornerAndCropsThePixelsUnderIt) {
  CropFixture crop(QRect(10, 10, 100, 100), 0);
  crop.label.SetCropBoxSize(180, 180, true);
  // 10 + 180 fits both sides of the label, so the box keeps its place.
  EXPECT_EQ(crop.Box()->geometry(), QRect(10, 10, 180, 180));
  EXPECT_TRUE(crop.Box()->IsFixed());
  // From here 220 more would reach 420 across and 320 down, past the 400 x 300 label.
  crop.Box()->move(200, 100);
  // Reaching past the bottom: to the corner, not shrunk.
  crop.label.SetCropBoxSize(220, 220, true);
  EXPECT_EQ(crop.Box()->geometry(), QRect(0, 0, 220, 220));
  crop.Box()->move(30, 40);
  crop.label.SetCropBoxSize(250, 250, false);
  // With false the 250 x 250 is ignored: the box goes back to 100 x 100 where it stands and can be
  // resized again.
  EXPECT_EQ(crop.Box()->geometry(), QRect(30, 40, 100, 100));
  EXPECT_FALSE(crop.Box()->IsFixed());
  // Resizable again.
  crop.Drag(QPoint(99, 50), QPoint(200, 50));
  // The left edge stays at 30 and the right one lands on 200, so the width is 200 - 30 + 1 = 171.
  EXPECT_EQ(crop.Box()->width(), 171);

  // An odd offset and unequal sides would show a shift or a swap of the axes. The loop below
  // expects pixel (0, 0) of the crop to be (37, 21) of the picture; the mask drops the alpha byte.
  crop.Box()->setGeometry(QRect(37, 21, 120, 90));
  const QImage cropped = crop.label.GetCroppedPixmap().toImage();
  ASSERT_EQ(cropped.size(), QSize(120, 90));
  for (int y = 0; y < 90; ++y)
    for (int x = 0; x < 120; ++x)
      ASSERT_EQ(cropped.pixel(x, y) & 0xffffff, qRgb(37 + x, 21 + y, ((37 + x) * (21 + y)) % 256) & 0xffffff)
          << x << "," << y;
}

TEST(ModifyImage, SizesForThePictureZoomsWithinLimitsAndRefusesANonPicture) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  QImage photo(800, 600, QImage::Format_RGB32);
  photo.fill(QColor(200, 120, 40));
  const QString path = dir.filePath("photo.png");
  ASSERT_TRUE(photo.save(path));
  ModifyImageFramelessWidget dialog;
  ModifyImageWidget* form = dialog.GetImageWidget();
  ASSERT_TRUE(form->SetImage(path));
  ASSERT_TRUE(dialog.ResizeForImage(path));
  // The 800 x 600 photo is halved to fit, with its ratio kept.
  EXPECT_EQ(form->GetImageLabel()->size(), QSize(400, 300));
  EXPECT_EQ(dialog.size(), QSize(480, 468));
  // Round, keeping the square of the first box.
  CropBox* box = form->GetImageLabel()->GetCropBox();
  EXPECT_EQ(box->Mode(), 1);
  EXPECT_EQ(box->RatioMode(), 1);

  auto* zoomOut = form->findChild<QPushButton*>("btnZoomOut");
  auto* zoomIn = form->findChild<QPushButton*>("btnZoomIn");
  auto* slider = form->findChild<QSlider*>("sliderZoom");
  // The slider is already at its lower limit, so the click leaves 100, but the box becomes fixed
  // at that size.
  zoomOut->click();
  EXPECT_EQ(slider->value(), 100);
  EXPECT_EQ(box->size(), QSize(100, 100));
  EXPECT_TRUE(box->IsFixed());
  // More clicks than the range needs, to show that the zoom stops at 400.
  for (int i = 0; i < 40; ++i) zoomIn->click();
  EXPECT_EQ(slider->value(), 400);
  // 400 does not fit a 300 px high label: moved to the corner, kept.
  EXPECT_EQ(box->geometry(), QRect(0, 0, 400, 400));
  // Moving the slider directly has to size the box just as the buttons do.
  slider->setValue(150);
  EXPECT_EQ(box->size(), QSize(150, 150));

  // Bytes that are not a picture: refused, the form and the dialog as they were.
  const QString fake = dir.filePath("fake.jpg");
  QFile file(fake);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("not a picture");
  file.close();
  // Taken before the refused file, so that a resize by either call would show.
  const QSize before = dialog.size();
  EXPECT_FALSE(form->SetImage(fake));
  EXPECT_FALSE(dialog.ResizeForImage(fake));
  EXPECT_EQ(dialog.size(), before);
  EXPECT_EQ(form->GetImageLabel()->size(), QSize(400, 300));
}
