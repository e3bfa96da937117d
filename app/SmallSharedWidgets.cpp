/*
 * Builds two small widgets for the tool panels and passes their children's mouse events on as
 * signals of their own. The patient panel stays blank until UpdatePatientInfo is called, and that
 * call must be repeated after the open case changes because nothing here listens to the store.
 */
#include "SmallSharedWidgets.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>

#include "CurrentCaseStore.h"
#include "net/LinkButton.h"
#include "widgets/EventRelayWidgets.h"

PatientInfoSmallWidget::PatientInfoSmallWidget(QWidget* parent) : QWidget(parent) {
  patient_ = new QLabel(this);
  // The name is server text; plain format keeps QLabel from rendering any markup in it.
  patient_->setTextFormat(Qt::PlainText);
  // UpdatePatientInfo shortens the name to this width, so the result does not depend on the layout
  // having run.
  patient_->setFixedWidth(430);
  patient_->setWordWrap(true);
  patient_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  caseId_ = new QLabel(this);
  caseId_->setObjectName("txtCaseId");
  // The selector matches the object name set above, so the two must change together.
  caseId_->setStyleSheet("QLabel#txtCaseId{font-size:14px;color:#262830;}");
  caseId_->setFixedWidth(430);
  icon_ = new HoverLabel(this);
  icon_->setPixmap(
      QPixmap(":/images/imagePatientInfo.svg").scaled(24, 24, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
  icon_->setFixedSize(24, 24);
  auto* layout = new QGridLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setVerticalSpacing(10);
  layout->setHorizontalSpacing(0);
  layout->addWidget(caseId_, 0, 0, Qt::AlignLeft);
  layout->addWidget(patient_, 1, 0, Qt::AlignLeft);
  layout->addWidget(icon_, 2, 0, Qt::AlignLeft);
  connect(icon_, &HoverLabel::MouseEnter, this, &PatientInfoSmallWidget::MouseEnter);
}

void PatientInfoSmallWidget::UpdatePatientInfo() {
  CurrentCaseStore& store = CurrentCaseStore::GetInstance();
  caseId_->setText(store.GetCaseAliasId());
  const QString name = store.GetPatientName();
  patient_->setText(patient_->fontMetrics().elidedText(name, Qt::ElideRight, patient_->width()));
  // The name is the server's text: escaped, so that markup in it shows as text.
  patient_->setToolTip(QString("<font style='font-size:14px'>%1</font>").arg(name.toHtmlEscaped()));
}

OperateVideoWidget::OperateVideoWidget(QWidget* parent) : QWidget(parent) {
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* link = new LinkButton(this);
  layout->addWidget(link);
  layout->addStretch();
  connect(link, &QPushButton::clicked, this, &OperateVideoWidget::linkClicked);
}
