/*
 * Builds a small card with the patient's name and two buttons that each open a separate window.
 * The windows are made once, together with the card, and reused: a click reloads the window's
 * content, places it and shows it. The name stays blank until UpdatePatientInfo is called, and
 * another call is needed when the open case changes. The frame's MouseLeave signal is passed on as
 * the card's own.
 */
#include "wizard/PatientInfoWidget.h"

#include <QLabel>
#include <QVBoxLayout>

#include "CurrentCaseStore.h"
#include "IniSetting.h"
#include "cases/PhotoPreviewRefactorWidget.h"
#include "cases/SchemeReportWidget.h"
#include "widgets/EventRelayWidgets.h"
#include "widgets/PaintedButtons.h"

namespace {
// The card's texts follow the language setting as it is at construction:
// unset (-1) and 0 are Chinese.
QString CardText(const char* english, const char* chinese) {
  const int language = IniSetting::GetLanguage();
  return (language == -1 || language == 0) ? QString::fromUtf8(chinese) : QObject::tr(english);
}
}  // namespace

PatientInfoWidget::PatientInfoWidget(QWidget* parent) : QWidget(parent) {
  setObjectName("PatientInfoWidget");
  setWindowTitle("Form");
  resize(222, 71);
  auto* outer = new QVBoxLayout(this);
  outer->setObjectName("verticalLayout");
  outer->setSpacing(0);
  outer->setContentsMargins(0, 0, 0, 0);
  m_frame = new HoverFrame(this);
  m_frame->setObjectName("frame");
  m_frame->setMinimumWidth(224);
  m_frame->setMaximumWidth(224);
  m_frame->setFrameShape(QFrame::StyledPanel);
  m_frame->setFrameShadow(QFrame::Raised);
  // The id selector keeps the background and corners to this frame. QLabel is itself a QFrame, so
  // a plain QFrame rule would reach the name label too.
  m_frame->setStyleSheet("QFrame#frame{background:rgb(255,255,255);border-radius:8px;}");
  outer->addWidget(m_frame);

  auto* main = new QVBoxLayout(m_frame);
  main->setObjectName("mainLayout");
  main->setSpacing(12);
  main->setContentsMargins(20, 20, 20, 20);
  m_txtPatientName = new QLabel(m_frame);
  m_txtPatientName->setObjectName("txtPatientName");
  // The server's text: markup in a name is shown as written.
  m_txtPatientName->setTextFormat(Qt::PlainText);
  QFont nameFont = m_txtPatientName->font();
  nameFont.setPixelSize(22);
  m_txtPatientName->setFont(nameFont);
  m_txtPatientName->setStyleSheet("QLabel#txtPatientName{color:#343F48;}");
  m_photoButton =
      new PatientInfoButton(CardText("patient photo", "患者照片"), ":/images/imagePatientPicture.svg", m_frame);
  m_reportButton = new PatientInfoButton(CardText("plan report", "方案报告"), ":/images/imageScheme.svg", m_frame);
  main->addWidget(m_txtPatientName);
  main->addWidget(m_photoButton);
  main->addWidget(m_reportButton);
  adjustSize();

  // Without a parent these are top-level windows that no Qt parent deletes, so the destructor
  // must.
  m_photoWindow = new PhotoPreviewRefactorWidget(nullptr);
  m_reportWindow = new SchemeReportWidget(nullptr);
  connect(m_frame, &HoverFrame::MouseLeave, this, &PatientInfoWidget::MouseLeave);
  connect(m_photoButton, &PatientInfoButton::clicked, this, &PatientInfoWidget::OnPatientPictureButtonClicked);
  connect(m_reportButton, &PatientInfoButton::clicked, this, &PatientInfoWidget::OnSchemeRecordButtonClicked);
}

PatientInfoWidget::~PatientInfoWidget() {
  delete m_photoWindow;
  delete m_reportWindow;
}

void PatientInfoWidget::OnPatientPictureButtonClicked() {
  // Loaded again on each click, because the same window object serves one showing after another.
  m_photoWindow->LoadImageView();
  m_photoWindow->resize(910, 700);
  m_photoWindow->move(80, 90);
  m_photoWindow->show();
}

void PatientInfoWidget::OnSchemeRecordButtonClicked() {
  m_reportWindow->LoadSchemeReport();
  m_reportWindow->resize(890, 640);
  m_reportWindow->move(80, 90);
  m_reportWindow->show();
}

void PatientInfoWidget::UpdatePatientInfo() {
  const QString name = CurrentCaseStore::GetInstance().GetPatientName();
  // The card's 224 px less two 20 px margins leaves 184, so 180 px of text fits. The width is
  // measured with the label's own font, which the constructor has already set to 22 px.
  m_txtPatientName->setText(m_txtPatientName->fontMetrics().elidedText(name, Qt::ElideRight, 180));
  // The name is the server's text: escaped, so that markup in it shows as text.
  m_txtPatientName->setToolTip(QString("<font style='font-size:14px'>%1</font>").arg(name.toHtmlEscaped()));
}

void PatientInfoWidget::CloseSubWindows() {
  // The card still owns both windows after this. They must not delete themselves on close, or the
  // next click and the destructor would use freed memory.
  m_photoWindow->close();
  m_reportWindow->close();
}
