/*
 * Turns the progress reports of two function blocks into a visible busy dialog. It observes the
 * blocks from construction to destruction; each report moves the image on, replaces the texts and
 * emits the show signal, followed by a short pause and, at 100 percent, the hide signal. The
 * dialog never shows or hides itself here: the receivers of its signals do that.
 */
#include "MineProgressDialog.h"

#include <QBitmap>
#include <QCoreApplication>
#include <QLabel>
#include <QPainter>
#include <QStyleOption>
#include <QThread>

#include "core/FunctionBlockManager.h"
#include "widgets/RoundedMask.h"

namespace {
// Shared by every dialog of this class; zero or less switches the pause off.
int reportPauseMs = 200;
QString LogoStyle(int frame) { return QString("image:url(:/images/loading%1.png)").arg(frame); }
}  // namespace

void MineProgressDialog::SetReportPauseMs(int ms) { reportPauseMs = ms; }

// The percent label is a child of the image label, so logoLabel_ has to be declared, and thereby
// built, before progressNum_.
MineProgressDialog::MineProgressDialog(QWidget* parent)
    : QDialog(parent),
      logoLabel_(new QLabel(this)),
      loadingLabel_(new QLabel(this)),
      descriptionLabel_(new QLabel(this)),
      progressNum_(new QLabel(logoLabel_)) {
  if (objectName().isEmpty()) setObjectName("MineProgressDialog");
  resize(488, 80);
  setMinimumSize(488, 80);
  KeepRoundedCorners(this, 12);
  setWindowTitle(QCoreApplication::translate("MineProgressDialog", "Dialog"));
  setStyleSheet("QDialog#MineProgressDialog{\n\tbackground-color: rgb(65, 134, 170);\n}");
  logoLabel_->setObjectName("logoLabel");
  logoLabel_->setGeometry(10, 10, 60, 60);
  loadingLabel_->setObjectName("loadingLabel");
  loadingLabel_->setGeometry(82, 19, 60, 20);
  loadingLabel_->setStyleSheet("font: 16px \"Microsoft YaHei UI\";\ncolor: white;");
  loadingLabel_->setText(QCoreApplication::translate("MineProgressDialog", "loading"));
  descriptionLabel_->setObjectName("descriptionLabel");
  descriptionLabel_->setGeometry(82, 41, 396, 20);
  descriptionLabel_->setStyleSheet("font: 12px \"Microsoft YaHei UI\";\ncolor: white;");
  descriptionLabel_->setText(QCoreApplication::translate("MineProgressDialog", "正在分割牙齿，请等待... ..."));
  // The figure sits inside the image label, in the middle of the animation;
  // (20, 20) in the dialog is (10, 10) in the image label.
  progressNum_->setObjectName("progressNum");
  progressNum_->setGeometry(10, 10, 40, 40);
  progressNum_->setAlignment(Qt::AlignCenter);
  progressNum_->setStyleSheet("font: 13px \"Microsoft YaHei UI\";\ncolor: white;");
  progressNum_->setText(QCoreApplication::translate("MineProgressDialog", "1%"));

  setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
  setWindowModality(Qt::WindowModal);

  // A block the manager does not have is skipped. The destructor walks the same list, so a type
  // added here must be added there too.
  auto* manager = FunctionBlockManager::GetInstance();
  for (FunctionBlockType type : {FB_SPLIT_TEETH, FB_PRINT_MODEL})
    if (AbstractFunctionBlock* block = manager->GetFunctionBlock(type)) block->AddObserver(this);

  frame_ = 1;
  logoLabel_->setStyleSheet(LogoStyle(1));
}

// The blocks outlive every window.
MineProgressDialog::~MineProgressDialog() {
  // Without this, a block's next report would call Update on a destroyed dialog.
  auto* manager = FunctionBlockManager::GetInstance();
  for (FunctionBlockType type : {FB_SPLIT_TEETH, FB_PRINT_MODEL})
    if (AbstractFunctionBlock* block = manager->GetFunctionBlock(type)) block->RemoveObserver(this);
}

void MineProgressDialog::Update(const SubjectContent& content, void* payload) {
  // The payload is read as ProgressInfo only for progress notices; for other content its type is
  // not known here.
  if (content != SC_PROGRESS || !payload) return;
  const auto* info = static_cast<const ProgressInfo*>(payload);
  // Runs 1, 2, 3, 4 and back to 1: from 4 the next value would be 5, for which 1 is taken.
  frame_ = frame_ + 1 == 5 ? 1 : frame_ + 1;
  logoLabel_->setStyleSheet(LogoStyle(frame_));
  // The report's text is in the system's local 8-bit encoding, not assumed to be UTF-8.
  descriptionLabel_->setText(QString::fromLocal8Bit(info->text.c_str()));
  progressNum_->setText(QString("%1%").arg(info->percent));
  // Copied before the signals go out, so the check for 100 below does not read the payload after
  // slots have run.
  const int percent = info->percent;
  emit ShowMineProgressDialog();
  // Holds the calling thread so that the report can be seen. It comes after the show signal and
  // before the hide signal, so the 100 percent state also stays up for the pause.
  if (reportPauseMs > 0) QThread::msleep(static_cast<unsigned long>(reportPauseMs));
  if (percent == 100) emit HideMineProgressDialog();
}

// Only the image goes back; description and percent keep their last values. The next report then
// shows image 2.
void MineProgressDialog::ResetAnimation() {
  frame_ = 1;
  logoLabel_->setStyleSheet(LogoStyle(1));
}

void MineProgressDialog::SetDescription(QString text) { descriptionLabel_->setText(text); }

QString MineProgressDialog::ProgressText() const { return progressNum_->text(); }
QString MineProgressDialog::DescriptionText() const { return descriptionLabel_->text(); }
QString MineProgressDialog::LogoStyleSheet() const { return logoLabel_->styleSheet(); }

void MineProgressDialog::paintEvent(QPaintEvent* event) {
  PaintStyledBackground(this);
  QDialog::paintEvent(event);
}
