/*
 * Builds a small frameless window with a picture, a percentage over it and two lines of text, and
 * moves it forward on request. The owner sets the maximum first and then reports values; each
 * report stores the value, shows the next picture and rewrites the percentage. Nothing here runs
 * on a timer, so the animation stands still between reports.
 */
#include "widgets/DataSyncProgressDialog.h"

#include <QCoreApplication>
#include <QLabel>

#include "widgets/RoundedMask.h"

namespace {

QString Tr(const char* text) { return QCoreApplication::translate("DataSyncProgressDialogClass", text); }

QLabel* MakeLabel(QWidget* parent, const char* name, const QRect& geometry, const QString& style) {
  auto* label = new QLabel(parent);
  label->setObjectName(name);
  label->setGeometry(geometry);
  label->setStyleSheet(style);
  return label;
}

}  // namespace

DataSyncProgressDialog::DataSyncProgressDialog(QWidget* parent) : QDialog(parent) {
  if (objectName().isEmpty()) setObjectName("DataSyncProgressDialogClass");
  setWindowTitle("DataSyncProgressDialog");
  resize(488, 80);
  setMinimumSize(488, 80);
  setStyleSheet("QDialog#DataSyncProgressDialogClass{background:rgb(65, 134, 170);}");

  const QString font = "font-family:\"Microsoft YaHei UI\";color:#FFFFFF;";
  logo_ = MakeLabel(this, "logoLabel", QRect(10, 10, 60, 60), QString());
  // Centred on the same point as the logo, (40, 40), and created after it, so the number is drawn
  // on top.
  progress_ = MakeLabel(this, "progressNum", QRect(20, 20, 40, 40), "font-size:13px;" + font);
  progress_->setAlignment(Qt::AlignCenter);
  progress_->setText(Tr("1%"));
  // Wider than the 60 pixels the form was drawn with: the fonts available off
  // Windows are wider than the one it was drawn for, and "Loading" was cut.
  loading_ = MakeLabel(this, "loadingLabel", QRect(82, 19, 120, 20), "font-size:16px;" + font);
  loading_->setText(Tr("Loading"));
  description_ = MakeLabel(this, "descriptionLabel", QRect(82, 41, 396, 20), "font-size:12px;" + font);
  description_->setText(QCoreApplication::translate("DataSyncProgressDialogClass", "文件同步进行中，请等待... ..."));

  setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
  setWindowModality(Qt::WindowModal);
  KeepRoundedCorners(this, 12);
  ShowFrame();
}

void DataSyncProgressDialog::SetText(const QString& text) { description_->setText(text); }
void DataSyncProgressDialog::SetMaximum(const int& maximum) { maximum_ = maximum; }
int DataSyncProgressDialog::GetValue() { return value_; }
void DataSyncProgressDialog::SetValue(int value) { value_ = value; }

void DataSyncProgressDialog::ShowFrame() { logo_->setPixmap(QPixmap(QString(":/images/loading%1.png").arg(frame_))); }

void DataSyncProgressDialog::UpdateProgress(const int& value) {
  // The stored value stays at the last one before the maximum, so GetValue() does not return the
  // maximum after this call.
  if (value == maximum_) return;
  value_ = value;
  // The pictures run 1, 2, 3, 4 and then 1 again.
  frame_ = frame_ == 4 ? 1 : frame_ + 1;
  ShowFrame();
  // Integer division rounds down: 3 of 8 gives 300 / 8 = 37.
  const int percent = maximum_ > 0 ? value * 100 / maximum_ : 0;
  progress_->setText(QString("%1%").arg(percent));
}

// Only the picture goes back to the first; the value and the percentage text stay.
void DataSyncProgressDialog::ResetAnimation() {
  frame_ = 1;
  ShowFrame();
}

void DataSyncProgressDialog::paintEvent(QPaintEvent* event) {
  PaintStyledBackground(this);
  QDialog::paintEvent(event);
}
