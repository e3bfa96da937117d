#include "cases/CasesPanelHost.h"

#include <QAction>
#include <QCoreApplication>
#include <QCursor>

#include "ActionManager.h"
#include "MineProgressDialog.h"
#include "PanelHostContext.h"
#include "WorkbenchLog.h"
#include "WorkbenchMessageBox.h"
#include "VTKOpenGLWidget.h"
#include "cases/SchemeExportSTLDialog.h"
#include "cases/SchemeExportTypeDialog.h"
#include "cases/SchemeExportVideoDialog.h"
#include "cases/SchemeListFramelessWidget.h"
#include "cases/SchemeManagementDialog.h"
#include "cases/SchemeSelectionDialog.h"
#include "cases/SchemeToolWidget.h"
#include "cases/SubmitSchemeFramelessWidget.h"
#include "cases/SubmitSchemeWidget.h"
#include "design/DesignPanelHost.h"
#include "design/TreatmentPlayWidget.h"
#include "net/NetPanelHost.h"

CasesPanelHost::CasesPanelHost(PanelHostContext& context) : m_context(context) {}

CasesPanelHost::~CasesPanelHost() {
  for (QWidget* window : Windows()) delete window;
}

QList<QWidget*> CasesPanelHost::Windows() const {
  return {m_schemeManagement, m_schemeSelection, m_busy,         m_exportType,
          m_exportStl,        m_exportVideo,     m_submitScheme, m_schemeList};
}

void CasesPanelHost::CreatePlanWindows() {
  m_schemeTool = new SchemeToolWidget(m_context.view);
  m_schemeManagement = new SchemeManagementDialog(nullptr);
  m_schemeSelection = new SchemeSelectionDialog(nullptr);
  m_busy = new MineProgressDialog(nullptr);
}

void CasesPanelHost::CreateExportDialogs() {
  m_exportType = new SchemeExportTypeDialog(nullptr);
  m_exportStl = new SchemeExportSTLDialog(nullptr);
  m_exportVideo = new SchemeExportVideoDialog(nullptr);
}

void CasesPanelHost::CreateSubmissionWindows() {
  m_submitScheme = new SubmitSchemeFramelessWidget(nullptr);
  m_schemeList = new SchemeListFramelessWidget(nullptr);
}

void CasesPanelHost::InitSchemeManagementConnections() {
  m_schemeTool->hide();
  m_schemeManagement->hide();
  connect(m_schemeManagement, &SchemeManagementDialog::ShowTreatmentPlan, this,
          qOverload<bool>(&CasesPanelHost::ShowTreatmentPlan));
  qRegisterMetaType<bool>("bool");
  connect(m_schemeManagement, &SchemeManagementDialog::existAttachmentAndIPR, this,
          &CasesPanelHost::checkAttachmentAndIPR, Qt::QueuedConnection);
  if (DesignPanelHost* design = m_context.design) {
    connect(m_schemeManagement, &SchemeManagementDialog::UpdateTreantPlayWidget, design->TreatmentPlay(),
            &TreatmentPlayWidget::UpdateScheme);
    connect(m_schemeManagement, &SchemeManagementDialog::TriggerOnDeleteScheme, design->TreatmentPlay(),
            &TreatmentPlayWidget::ResetWidget);
  }
  connect(m_schemeManagement, &SchemeManagementDialog::ResetTreatmentPlayWidget, this,
          &CasesPanelHost::ResetTreatmentPlayWidget);
  connect(m_schemeManagement, &SchemeManagementDialog::ShowSchemeExportTypeDialog, this,
          &CasesPanelHost::ShowSchemeExportTypeDialog);
  connect(m_schemeManagement, &SchemeManagementDialog::ShowSchemeSubmissionAuditWidget, this,
          &CasesPanelHost::ShowSubmitSchemeWidget);
  connect(m_schemeManagement, &SchemeManagementDialog::ShowSchemeSubmissionRecordWidget, this,
          &CasesPanelHost::ShowSchemeListWidget);
}

void CasesPanelHost::InitSelectionConnections() {
  m_schemeSelection->hide();
  if (!m_context.design) return;
  TreatmentPlayWidget* playback = m_context.design->TreatmentPlay();
  connect(m_schemeSelection, &SchemeSelectionDialog::CreateDefaultScheme, playback,
          &TreatmentPlayWidget::CreateDefaultScheme);
  connect(m_schemeSelection, &SchemeSelectionDialog::AutoGenerateScheme, playback,
          &TreatmentPlayWidget::AutoGenerateScheme);
}

void CasesPanelHost::InitDialogConnections() {
  m_busy->hide();
  m_exportType->hide();
  m_exportStl->hide();
  m_exportVideo->hide();
  connect(m_busy, &MineProgressDialog::ShowMineProgressDialog, this, &CasesPanelHost::ShowMineProgressDialog);
  connect(m_busy, &MineProgressDialog::HideMineProgressDialog, this, &CasesPanelHost::HideMineProgressDialog);
  connect(m_exportType, &SchemeExportTypeDialog::ShowSchemeExportSTLDialog, this,
          &CasesPanelHost::ShowSchemeExportSTLDialog);
  connect(m_exportType, &SchemeExportTypeDialog::ShowSchemeExportVideoDialog, this,
          &CasesPanelHost::ShowSchemeExportVideoDialog);
  connect(m_exportVideo, &SchemeExportVideoDialog::triggerOnExplorVideo, this,
          &CasesPanelHost::onExportVideoOptionSubmit);
}

void CasesPanelHost::InitToolConnections() {
  connect(m_schemeTool, &SchemeToolWidget::ShowSchemeManagementWidget, this,
          &CasesPanelHost::ShowSchemeManagementWidget);
  connect(m_schemeTool, &SchemeToolWidget::ShowSubmitSchemeWidget, this, &CasesPanelHost::ShowSubmitSchemeWidget);
  connect(m_schemeTool, &SchemeToolWidget::ShowSchemeRemoteListWidget, this, &CasesPanelHost::ShowSchemeListWidget);
  connect(m_schemeTool, &SchemeToolWidget::triggerOnSchemeExprot, m_schemeManagement,
          &SchemeManagementDialog::ClickSchemeExportBtn);
  NetPanelHost* net = m_context.net;
  if (!net) return;
  connect(m_submitScheme, &SubmitSchemeFramelessWidget::triggerOnSubmitTreatmentPlan, net,
          &NetPanelHost::onSubmitTpStart);
  SubmitSchemeWidget* page = m_submitScheme->GetSubmitSchemeWidget();
  connect(page, &SubmitSchemeWidget::triggerOnSproutHatUpload, net, &NetPanelHost::onSproutHatUpload);
  connect(page, &SubmitSchemeWidget::triggerOnFileCreated, net, [net] { net->ShowDataSyncProgress(); });
}

PanelHostPlaces CasesPanelHost::PanelPlaces() const {
  using P = PanelHostPlace;
  PanelHostPlaces places{{m_schemeTool, P::End, 100, P::End, 20},
                         {m_schemeManagement, P::End, 100, P::End, SchemeManagementBottomGap()}};
  if (m_schemeList) places.append({m_schemeList, P::End, 100, P::End, -30});
  return places;
}

// ---------------------------------------------------------------- switching

// The dialog reaches 30 px past the window's lower edge, unless the window
// is so narrow that it would then lie over the playback strip's right end
// (its create and play buttons): it stands above the strip instead.
int CasesPanelHost::SchemeManagementBottomGap() const {
  const int below = -30;
  if (!m_context.design) return below;
  const QWidget* strip = m_context.design->TreatmentPlay();
  const int width = m_context.Width();
  const int dialogLeft = width - m_schemeManagement->width() - 100;
  const int stripRight = (width + strip->width()) / 2;
  return stripRight > dialogLeft ? 60 + strip->height() + 8 : below;
}

void CasesPanelHost::PlaceSchemeManagement() {
  PanelHostContext::Place(m_schemeManagement, m_context.Width() - m_schemeManagement->width() - 100,
                          m_context.Height() - m_schemeManagement->height() - SchemeManagementBottomGap());
}

void CasesPanelHost::ShowPlanList(bool on, const QString& schemeName) {
  m_schemeManagement->SetCurrentSchemeName(schemeName);
  m_schemeManagement->UpdateSchemeList();
  m_schemeManagement->setVisible(on);
  PlaceSchemeManagement();
}

void CasesPanelHost::ShowSchemeTool() { m_schemeTool->show(); }
void CasesPanelHost::SetSchemeOpened() { m_schemeManagement->SetSchemeOpened(true); }

void CasesPanelHost::ShowSchemeManagementWidget() {
  m_schemeManagement->UpdateSchemeList();
  PlaceSchemeManagement();
  m_schemeManagement->show();
}

void CasesPanelHost::UpdateSchemeLists() { m_schemeManagement->UpdateSchemeList(); }

void CasesPanelHost::ShowTreatmentPlan(bool remoteScheme) {
  if (m_context.IsChecked(23)) return;
  m_context.Trigger(23);
  if (remoteScheme) m_schemeManagement->hide();
}

void CasesPanelHost::ShowTreatmentPlan() { ShowTreatmentPlan(false); }

void CasesPanelHost::checkAttachmentAndIPR(bool attachExist, bool iprExist) {
  QAction* attachment = m_context.actions->GetAction(30);
  QAction* ipr = m_context.actions->GetAction(6);
  if (attachment->isChecked()) attachment->toggle();
  if (ipr->isChecked()) ipr->toggle();
  if (attachExist) attachment->toggle();
  if (iprExist) ipr->toggle();
}

void CasesPanelHost::ResetTreatmentPlayWidget() {
  if (!m_context.IsChecked(23)) m_context.Trigger(23);
  if (!m_context.design) return;
  TreatmentPlayWidget* playback = m_context.design->TreatmentPlay();
  playback->SetSchemeName();
  playback->ResetWidget();
  m_schemeManagement->SetCurrentSchemeName(playback->GetSchemeName());
}

void CasesPanelHost::ShowSchemeSelectionDialog(bool) {
  const QPoint cursor = QCursor::pos();
  PanelHostContext::Place(m_schemeSelection, cursor.x() - m_schemeSelection->width() / 2,
                          cursor.y() - m_schemeSelection->height());
  m_schemeSelection->show();
}

void CasesPanelHost::ShowMineProgressDialog() {
  m_busy->SetDescription(WorkbenchIsEnglish() ? QString("loading data, please wait...")
                                              : QString::fromUtf8("正在加载牙齿数据，请等待... ..."));
  m_busy->show();
  PanelHostContext::Place(m_busy, (m_context.Width() - m_busy->width()) / 2, 120);
  QCoreApplication::processEvents();
}

void CasesPanelHost::HideMineProgressDialog() {
  m_busy->ResetAnimation();
  m_busy->hide();
}

// The plan windows and the exports come with their own work; until then
// these slots only log that they were reached.
void CasesPanelHost::ShowSchemeExportTypeDialog(QString name, QString date) {
  qCInfo(lcPlaceholder) << "export type dialog does nothing yet:" << name << date;
}
void CasesPanelHost::ShowSchemeExportSTLDialog(QString name, QString date) {
  qCInfo(lcPlaceholder) << "STL export dialog does nothing yet:" << name << date;
}
void CasesPanelHost::ShowSchemeExportVideoDialog(QString name, QString date) {
  qCInfo(lcPlaceholder) << "video export dialog does nothing yet:" << name << date;
}
void CasesPanelHost::ShowSubmitSchemeWidget() { qCInfo(lcPlaceholder) << "plan submission does nothing yet"; }
void CasesPanelHost::ShowSchemeListWidget() { qCInfo(lcPlaceholder) << "submitted-plan list does nothing yet"; }
void CasesPanelHost::onExportVideoOptionSubmit(QVariantMap exportMap) {
  qCInfo(lcPlaceholder) << "video export does nothing yet:" << exportMap.keys();
}
