/*
 * Runs a form of closable plan tabs and carries one submission from the click to the server's
 * answer. InitSubmitScheme comes first for the open case: it loads the audit processes and plan
 * names that limit how many tabs ClickTabBar adds. A submit click runs the checks, lets
 * PrepareScheme gather files, copies and step data per tab into a Submission, keeps that in
 * m_pending and emits the copies' paths. CreateMyCaseScheme or UploadFailed later takes m_pending
 * back, and RemovePreparedFiles clears up. m_tabs follows the order of the tab bar, whose last tab
 * adds plans.
 */
#include "cases/SubmitSchemeWidget.h"

#include <QDate>
#include <QDebug>
#include <QDir>
#include <QFrame>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QUuid>
#include <QVBoxLayout>

#include <limits>
#include <string>
#include <vector>

#include "BlockCall.h"
#include "CurrentCaseStore.h"
#include "IniSetting.h"
#include "LangaugeManager.h"
#include "WorkbenchMessageBox.h"
#include "cases/SubmitSchemeTabWidget.h"
#include "core/FunctionBlockManager.h"
#include "core/SafeFileWriter.h"
#include "net/GenerateJson.h"
#include "net/NetworkRequestFrame.h"
#include "net/ServerApi.h"
#include "net/SyncCommonMethod.h"
#include "plan/TreatmentPlanFB.h"
#include "widgets/StyledControls.h"

namespace {

// The form's own texts are English only for the settings language 1.
QString Pair(const char* english, const char* chinese) {
  // The language is read at each call, so a text set in the constructor keeps the language of that
  // moment, while the add tab's text follows at the next AppendAddTab.
  return IniSetting::GetLanguage() == 1 ? QString::fromUtf8(english) : QString::fromUtf8(chinese);
}

// ClickTabBar strips both of these words from the tab titles to read their numbers, so a change
// here needs the same change there.
QString PlanWord() { return Pair("plan", "方案"); }
QString OnePlanHint() { return Pair("Select one plan to submit once a time.", "支持每次最多提交一个方案进行审核"); }

// The tab:last rule tints the add tab, which relies on AppendAddTab keeping it at the end.
const char kTabStyle[] =
    "QTabWidget::pane{border:none;}"
    "QTabWidget::tab-bar{left:20px;}"
    "QTabBar::tab{min-width:86px;min-height:44px;margin-right:8px;font-size:14px;color:#2C4A61;"
    "border-top-left-radius:4px;border-top-right-radius:4px;background:rgb(242,245,247);}"
    "QTabBar::tab:selected{background:#FFFFFF;}"
    "QTabBar::tab:last{background:rgba(65,134,170,0.07);}"
    "QTabBar::close-button{image:url(:/images/btnSmallCloseBlack_normal.svg);width:16px;height:16px;"
    "subcontrol-position:right;}";

FunctionBlockManager* Blocks() { return FunctionBlockManager::GetInstance(); }

// Null when the manager has no such block or it is of another type; callers test for that.
TreatmentPlanFB* PlanBlock() { return dynamic_cast<TreatmentPlanFB*>(Blocks()->GetFunctionBlock(FB_TREATMENT_PLAN)); }

// The plan block takes names and paths as local 8-bit strings. Lookups by name work only if each
// crossing goes through this pair of helpers.
std::string Local8(const QString& text) { return text.toLocal8Bit().toStdString(); }
QString FromLocal8(const std::string& text) { return QString::fromLocal8Bit(text.c_str(), int(text.size())); }

// A file read whole and written beside itself through the safe writer.
bool CopyFile(const QString& source, const QString& target) {
  QFile in(source);
  if (!in.open(QIODevice::ReadOnly)) return false;
  const QByteArray bytes = in.readAll();
  // readAll returns whatever it got before an error, so without this test a partly read file would
  // be copied as if whole.
  if (in.error() != QFileDevice::NoError) return false;
  SafeFileWriter writer(QFile::encodeName(target).toStdString());
  if (!writer.IsOpen()) return false;
  writer.Stream().write(bytes.constData(), bytes.size());
  return writer.Commit();
}

}  // namespace

// The order matters: BuildBottomBar adds to the layout made by BuildForm, tabs must be closable
// before AppendAddTab looks for the close button to shrink, and ConnectSignals needs the finished
// widgets.
SubmitSchemeWidget::SubmitSchemeWidget(QWidget* parent) : QWidget(parent) {
  BuildForm();
  BuildBottomBar();
  m_tabWidget->setTabsClosable(true);
  AppendAddTab();
  ConnectSignals();
}

SubmitSchemeWidget::~SubmitSchemeWidget() = default;

// ---------------------------------------------------------------- the form

void SubmitSchemeWidget::BuildForm() {
  setObjectName("SubmitSchemeWidgetClass");
  setWindowTitle(tr("SubmitSchemeWidget"));
  resize(518, 369);
  // A QWidget subclass paints a style sheet background only with this attribute; the selector
  // below matches the object name set above.
  setAttribute(Qt::WA_StyledBackground);
  setStyleSheet("#SubmitSchemeWidgetClass{background:#EAEFF3;}");

  auto* layout = new QVBoxLayout(this);
  layout->setObjectName("verticalLayout");
  layout->setSpacing(0);
  layout->setContentsMargins(0, 0, 0, 0);

  auto* hintRow = new QHBoxLayout;
  hintRow->setObjectName("horizontalLayout_2");
  hintRow->setContentsMargins(20, 0, 0, 0);
  m_txtSupport = new QLabel(tr("One scheme only per submission for verification"), this);
  m_txtSupport->setObjectName("txtSupport");
  m_txtSupport->setStyleSheet("font-size:13px;color:rgba(54,70,80,0.67);");
  hintRow->addWidget(m_txtSupport);
  layout->addLayout(hintRow);
  layout->addSpacing(20);

  m_tabWidget = new QTabWidget(this);
  m_tabWidget->setObjectName("tabWidget");
  m_tabWidget->setStyleSheet(kTabStyle);
  layout->addWidget(m_tabWidget, 1);
  // One empty page serves each add tab in turn. QTabWidget does not delete a page it removes, so
  // this pointer stays valid through removeTab and clear.
  m_addPage = new QWidget(this);
  m_addPage->setObjectName("addPage");
  m_addPage->hide();
}

void SubmitSchemeWidget::BuildBottomBar() {
  auto* frame = new QFrame(this);
  frame->setObjectName("frame");
  frame->setStyleSheet("#frame{background:#FFFFFF;}");
  auto* bottom = new QHBoxLayout(frame);
  bottom->setObjectName("bottomLayout");
  bottom->setContentsMargins(20, 12, 20, 12);
  bottom->setSpacing(0);
  m_txtReviewMethod = new QLabel(tr("Review Method"), frame);
  m_txtReviewMethod->setObjectName("txtReviewMethod");
  m_txtReviewMethod->setStyleSheet("font-size:13px;color:#516570;");
  if (LangaugeManager::GetInstance().GetLanguage() == 0)
    m_txtReviewMethod->setText(Pair("verification method", "审核方式"));

  m_auditList = new BorderWhiteComboBox(frame);
  m_auditList->setObjectName("auditProcessList");
  m_auditList->setFixedWidth(160);
  m_cancelButton = new QPushButton(Pair("cancel", "取消"), frame);
  m_cancelButton->setObjectName("btnCancel");
  m_cancelButton->setFixedSize(96, 46);
  m_cancelButton->setStyleSheet(
      "QPushButton{border:1px solid #C4C4C4;border-radius:8px;font-size:16px;color:#2A3843;background:#FFFFFF;}");
  m_submitButton = new QPushButton(Pair("submit", "提交"), frame);
  m_submitButton->setObjectName("btnSubmit");
  m_submitButton->setFixedSize(96, 46);
  m_submitButton->setStyleSheet(
      "QPushButton{border:none;border-radius:8px;font-size:16px;color:#FFFFFF;background:#4186AA;}"
      "QPushButton:disabled{background:#A9C6D6;}");

  bottom->addWidget(m_txtReviewMethod);
  bottom->addSpacing(12);
  bottom->addWidget(m_auditList);
  bottom->addStretch();
  bottom->addWidget(m_cancelButton);
  bottom->addSpacing(8);
  bottom->addWidget(m_submitButton);
  layout()->addWidget(frame);

  // Holds the submit button off for two seconds after a click, so that a refused attempt can be
  // repeated but a double click does not start two.
  m_enableTimer = new QTimer(this);
  m_enableTimer->setSingleShot(true);
  m_enableTimer->setInterval(2000);
}

void SubmitSchemeWidget::ConnectSignals() {
  // tabBarClicked also reports a click on the tab that is already current. At the start the add
  // tab is alone and current, so currentChanged would miss the click.
  connect(m_tabWidget, &QTabWidget::tabBarClicked, this, &SubmitSchemeWidget::ClickTabBar);
  connect(m_tabWidget, &QTabWidget::tabCloseRequested, this, &SubmitSchemeWidget::CloseSchemeTab);
  connect(m_submitButton, &QPushButton::clicked, this, &SubmitSchemeWidget::OnSubmitTpButtonClicked);
  connect(m_cancelButton, &QPushButton::clicked, this, &SubmitSchemeWidget::OnCancelButtonClicked);
  connect(m_auditList, qOverload<int>(&QComboBox::currentIndexChanged), this,
          &SubmitSchemeWidget::onAuditProcessChange);
  // A submission that passed its checks keeps the button until its end.
  connect(m_enableTimer, &QTimer::timeout, this, [this] {
    if (!m_pending) m_submitButton->setEnabled(true);
  });
}

// The "+ add" tab can not be closed: its close button has no size.
void SubmitSchemeWidget::AppendAddTab() {
  const int index = m_tabWidget->addTab(m_addPage, Pair("+ add", "+ 添加方案"));
  // tabButton gives null when there is no close button on the right side, and then nothing needs
  // shrinking.
  if (QWidget* close = m_tabWidget->tabBar()->tabButton(index, QTabBar::RightSide)) close->resize(0, 0);
}

// ---------------------------------------------------------------- opening

void SubmitSchemeWidget::InitSubmitScheme() {
  // Set before LoadAuditProcesses, which puts it into the request path.
  m_caseId = CurrentCaseStore::GetInstance().GetCaseId();
  // Another case's choice must not travel with this case's plans.
  m_process = 0;
  LoadAuditProcesses();

  // clear only takes the pages out without deleting them, so the plan tabs are deleted separately
  // and m_addPage can be added again.
  m_tabWidget->clear();
  for (SubmitSchemeTabWidget* tab : m_tabs) tab->deleteLater();
  m_tabs.clear();
  AppendAddTab();
  // A reset during a running submission must not free the button; m_pending survives the reset
  // together with its own case id.
  m_submitButton->setEnabled(!m_pending);

  // These names fill each new tab and also cap the number of tabs, so with an empty list
  // ClickTabBar refuses to add one.
  m_schemeNames.clear();
  WithBlock<TreatmentPlanFB>(Blocks(), FB_TREATMENT_PLAN, [this](TreatmentPlanFB& block) {
    std::vector<FileInfoToUI> list;
    block.UpdateTreatmentList(list);
    for (const FileInfoToUI& entry : list) m_schemeNames << FromLocal8(entry.name);
  });
}

void SubmitSchemeWidget::LoadAuditProcesses() {
  NetworkRequestFrame* front = NetworkRequestFrame::GetInstance();
  QList<AuditProcessInfo> list;
  // A failed request leaves the list empty and is treated like a case without processes: the
  // choice is hidden and one plan is allowed.
  if (front->Request(ServerApi::AuditProcessPath(m_caseId, IniSetting::GetLanguage()), REQUEST_GET))
    list = GenerateJson::ParseAuditProcess(front->GetReplyData());
  // Stored before the combo box is filled, because adding the first item calls
  // onAuditProcessChange(0), which reads this list.
  m_auditProcesses = list;
  m_auditList->clear();
  if (list.isEmpty()) {
    ShowOneProcessHint();
    return;
  }
  m_auditList->setView(new QListView(m_auditList));
  m_txtReviewMethod->show();
  m_auditList->show();
  // The first item selects itself and sets the chosen process.
  for (const AuditProcessInfo& entry : list) m_auditList->addItem(entry.auditProcess);
}

// m_process stays 0 here, and ClickTabBar limits the tabs by the empty process list instead. A
// later load that finds processes shows both widgets again.
void SubmitSchemeWidget::ShowOneProcessHint() {
  m_txtReviewMethod->hide();
  m_auditList->hide();
  m_txtSupport->setText(OnePlanHint());
}

void SubmitSchemeWidget::onAuditProcessChange(int index) {
  // Clearing the combo box reports index -1, which leaves the chosen process as it was.
  if (index < 0 || index >= m_auditProcesses.size()) return;
  // The server's sequence number is kept, not the position in the list; the two may differ.
  m_process = m_auditProcesses[index].seqNum;
  // Process 2 is the production route, which takes one plan.
  m_txtSupport->setText(m_process == 2 ? OnePlanHint()
                                       : Pair("support submitting up to three plans at a time for verification.",
                                              "支持每次最多提交三个方案进行审核"));
}

// ---------------------------------------------------------------- tabs

void SubmitSchemeWidget::ClickTabBar(int index) {
  // Only the add tab, which is last, acts on a click. Its index equals the number of plan tabs
  // before it: with two plans it sits at index 2, so n is 2 and a third may follow.
  if (index != m_tabWidget->count() - 1) return;
  const int n = index;
  if (m_auditProcesses.isEmpty() || m_process == 2) {
    if (n >= 1) {
      Warn(Pair("One plan to be submitted for producing.", "生产的方案应只能提交一个"));
      return;
    }
  } else if (n >= 3) {
    Warn(Pair("a maximum of three plans can be submitted", "方案最多只能提交三个"));
    return;
  }
  // Each tab needs a different plan, so two local plans allow two tabs and the third click ends
  // here.
  if (n >= m_schemeNames.size()) {
    Warn(Pair("exceeded the number of local plans", "你添加的方案超出了本地方案的个数"));
    return;
  }

  // The add tab is taken out and appended again after the new plan tab, which keeps it last and
  // keeps tab indexes equal to m_tabs indexes.
  m_tabWidget->removeTab(index);
  // Finds the lowest free number from the titles: after closing plan 2 of 1, 2 and 3, the set
  // holds 1 and 3 and the new tab becomes plan 2. Both languages' words are stripped, since the
  // language may have changed since a title was set.
  QSet<int> taken;
  for (int i = 0; i < m_tabWidget->count(); ++i) {
    QString title = m_tabWidget->tabText(i);
    title.remove("plan").remove(QString::fromUtf8("方案"));
    bool ok = false;
    const int number = title.toInt(&ok);
    if (ok) taken.insert(number);
  }
  int number = 1;
  while (taken.contains(number)) ++number;

  auto* tab = new SubmitSchemeTabWidget(this);
  m_tabs.append(tab);
  tab->SetSchemeList(m_schemeNames, n);
  m_tabWidget->addTab(tab, PlanWord() + QString::number(number));
  AppendAddTab();
  m_tabWidget->setCurrentWidget(tab);
}

void SubmitSchemeWidget::CloseSchemeTab(int index) {
  // Shrinking its button is not the only guard: the add page is refused here too, as ClickTabBar
  // depends on it.
  if (index < 0 || m_tabWidget->widget(index) == m_addPage) return;
  m_tabWidget->removeTab(index);
  // The same index is taken from m_tabs to keep both lists in step. deleteLater lets the running
  // signal finish before the tab goes.
  if (index < m_tabs.size()) m_tabs.takeAt(index)->deleteLater();
}

// ---------------------------------------------------------------- submitting

void SubmitSchemeWidget::OnCancelButtonClicked() { CloseHostWindow(); }

void SubmitSchemeWidget::OnSubmitTpButtonClicked() {
  if (m_pending) return;  // the last submission has not ended
  // Started before the checks, so each refusal below gets the button back from the timer without
  // enabling it itself.
  EnableSubmitLater();
  if (m_tabs.isEmpty()) {
    Warn(Pair("submission selection cannot be empty", "提交方案选择不能为空"));
    return;
  }
  if (!CheckCaseStatus()) {
    Warn(Pair("current case status does not allow plan submission", "当前病例状态不允许提交方案"));
    return;
  }
  if (HasDuplicateSchemes()) {
    Warn(Pair("duplicate plans selected for submission,please confirm.", "选择了相同的方案进行提交，请确认"));
    return;
  }

  m_submitButton->setEnabled(false);
  TreatmentPlanFB* block = PlanBlock();
  if (block && !block->GetIsFBOpened()) block->OpenFunctionBlock();
  // Remembers whether the gingiva block was closed before, so that one the user had open is not
  // closed after the preparation.
  const bool openedGum = Blocks()->GetFunctionBlock(FB_GINGIVA) && !Blocks()->IsOpenFunctionBlcok(FB_GINGIVA);
  if (openedGum) Blocks()->OpenFunctionBlcok(FB_GINGIVA);

  Submission submission;
  // Case and process are copied into the submission because the form may be reset for another case
  // before the upload ends.
  submission.caseId = m_caseId;
  submission.process = m_process;
  const bool prepared = PrepareSubmission(submission);
  // Runs before the result is looked at, so a failed preparation closes the block as well.
  if (openedGum) Blocks()->CloseFunctionBlock(FB_GINGIVA);

  // Entries without a copy have an empty uploadedPath; they are listed for removal, not for
  // upload.
  QStringList uploads;
  for (const SubmitFileInfo& file : submission.files)
    if (!file.uploadedPath.isEmpty()) uploads << file.uploadedPath;
  for (const SubmitGumFileInfo& gum : submission.gums)
    if (!gum.uploadedPath.isEmpty()) uploads << gum.uploadedPath;
  if (!prepared || uploads.isEmpty()) {
    // A failed preparation may have left files from earlier tabs, so all that was recorded is
    // removed, .rtp copies included.
    RemovePreparedFiles(submission, false);
    Warn(Pair("the plan files could not be prepared for submission", "方案文件准备失败，无法提交"));
    return;
  }
  // Set before the signals, since a directly connected receiver may call CreateMyCaseScheme or
  // UploadFailed before emit returns.
  m_pending = submission;
  qInfo().noquote() << "plan submission prepared:" << submission.schemes.size() << "plans," << uploads.size()
                    << "files";
  emit triggerOnFileCreated();
  emit triggerOnSubmitTreatmentPlan(uploads);
}

void SubmitSchemeWidget::EnableSubmitLater() {
  m_submitButton->setEnabled(false);
  m_enableTimer->start();
}

bool SubmitSchemeWidget::CheckCaseStatus() {
  NetworkRequestFrame* front = NetworkRequestFrame::GetInstance();
  // A failed request counts as a refusal, so no plan is saved while the status is unknown.
  return front->Request(ServerApi::WithCaseId(ServerApi::kCheckCanBeUploadTp, m_caseId), REQUEST_GET) &&
         GenerateJson::ParseDataBool(front->GetReplyData());
}

// Equal names collapse in the set: tabs with A, B and A give two names for three tabs, hence a
// duplicate.
bool SubmitSchemeWidget::HasDuplicateSchemes() const {
  QSet<QString> names;
  for (SubmitSchemeTabWidget* tab : m_tabs) {
    SubmitSchemeInfo info;
    tab->GetSchemeInfo(info);
    names.insert(info.schemeName);
  }
  return names.size() < m_tabs.size();
}

bool SubmitSchemeWidget::PrepareSubmission(Submission& out) {
  // Sequence numbers start at 1 and follow the tab order.
  for (int k = 0; k < m_tabs.size(); ++k)
    if (!PrepareScheme(k + 1, m_tabs[k], out)) return false;
  return true;
}

bool SubmitSchemeWidget::PrepareScheme(int seqNum, SubmitSchemeTabWidget* tab, Submission& out) {
  TreatmentPlanFB* block = PlanBlock();
  if (!block) return false;
  SubmitSchemeInfo info;
  tab->GetSchemeInfo(info);
  info.seqNum = seqNum;
  const std::string name = Local8(info.schemeName);
  // Checked before saving, as the chosen name may no longer exist in the block.
  if (!block->GetTreatmentNameTable().count(name)) {
    qWarning() << "the plan block holds no plan of the chosen name";
    return false;
  }
  int upper = 0, lower = 0;
  // Saving comes before the file lists are read and also yields the step counts of both jaws.
  if (!block->SaveTreatmentForSubmit(name, upper, lower)) {
    // What the block did write for the submission goes with the rest.
    std::vector<std::string> written;
    block->GetTreatmentFilesList(name, written);
    block->GetTreatmentGumFilesList(name, written);
    for (const std::string& path : written) {
      // These entries get no uploadedPath; they are recorded only so that RemovePreparedFiles
      // finds them.
      SubmitFileInfo file;
      file.localPath = FromLocal8(path);
      file.schemeName = info.schemeName;
      out.files.append(file);
    }
    return false;
  }
  info.upperStepCount = upper;
  info.lowerStepCount = lower;

  std::vector<std::string> paths;
  block->GetTreatmentGumFilesList(name, paths);
  for (const std::string& path : paths) {
    SubmitGumFileInfo gum;
    gum.localPath = FromLocal8(path);
    gum.uploadedPath = MakeSubmissionCopy(gum.localPath);
    gum.caseId = out.caseId;
    gum.schemeName = info.schemeName;
    // Taken from the source name, because the copy's name has more than three parts and would give
    // 0.
    gum.stepIndex = GumStepIndex(QFileInfo(gum.localPath).fileName());
    // Appended before the copy is tested, so that the source file of a failed copy is still
    // removed with the rest.
    out.gums.append(gum);
    if (gum.uploadedPath.isEmpty()) return false;
  }

  paths.clear();
  block->GetTreatmentFilesList(name, paths);
  for (const std::string& path : paths) {
    SubmitFileInfo file;
    file.localPath = FromLocal8(path);
    file.uploadedPath = MakeSubmissionCopy(file.localPath);
    file.schemeName = info.schemeName;
    out.files.append(file);
    if (file.uploadedPath.isEmpty()) return false;
    const QFileInfo copy(file.uploadedPath);
    // Only .rtp files carry a jaw's plan; other files are uploaded but name no jaw.
    if (copy.suffix() != "rtp") continue;
    const QString lowerName = copy.fileName().toLower();
    // The copy's name tells the jaw, in any letter case: "Upper_a_commit_..." sets the upper
    // fields. SubmissionCopyName puts in the "commit" part itself.
    if (lowerName.contains("upper") && lowerName.contains("commit")) {
      info.upperFileName = copy.fileName();
      info.upperAttachSteps = block->GetAttachmentInstallStep(kUpperArch, Local8(copy.fileName()));
    }
    if (lowerName.contains("lower") && lowerName.contains("commit")) {
      info.lowerFileName = copy.fileName();
      info.lowerAttachSteps = block->GetAttachmentInstallStep(kLowerArch, Local8(copy.fileName()));
    }
  }
  out.schemes.append(info);
  // A plan needs an .rtp file for at least one jaw; a single-jaw plan passes with the other name
  // empty.
  return !info.upperFileName.isEmpty() || !info.lowerFileName.isEmpty();
}

QString SubmitSchemeWidget::SubmissionCopyName(const QString& fileName) {
  const QString suffix = QFileInfo(fileName).suffix();
  // Keeps what stands before "commit", so a copy of a copy does not grow: "Upper_a_commit_old.rtp"
  // gives "Upper_a_", then the parts Upper and a, and a new "_commit_" tail.
  QString base = fileName.split("commit", Qt::SkipEmptyParts).value(0);
  if (!suffix.isEmpty()) base.remove(suffix);
  base.remove('.');
  const QStringList parts = base.split('_', Qt::SkipEmptyParts);
  if (parts.isEmpty()) return QString();
  // Removing the braces and dashes leaves 32 hex digits, which keep copies made on the same day
  // apart.
  const QString uuid = QUuid::createUuid().toString().remove(QRegularExpression("[{}-]"));
  const QString name =
      parts.join('_') + "_commit_" + QDate::currentDate().toString("yyyyMMdd") + "-" + uuid + "." + suffix;
  // Only a plain name beside its source.
  if (name.contains('/') || name.contains('\\')) return QString();
  return name;
}

int SubmitSchemeWidget::GumStepIndex(const QString& fileName) {
  if (QFileInfo(fileName).suffix() != "ctm") return 0;
  // Exactly three parts are accepted: "Upper_gum_12.ctm" splits into Upper, gum and 12, while
  // "gum_12.ctm" gives 0.
  const QStringList parts = fileName.section('.', 0, 0).split('_');
  if (parts.size() != 3) return 0;
  bool ok = false;
  const uint value = parts[2].toUInt(&ok);
  // toUInt refuses signs such as "-1" and text, and a number above the int range also becomes 0
  // instead of wrapping to a negative stage.
  return ok && value <= uint(std::numeric_limits<int>::max()) ? int(value) : 0;
}

QString SubmitSchemeWidget::MakeSubmissionCopy(const QString& path) const {
  if (path.isEmpty() || !QFileInfo::exists(path)) return QString();
  const QFileInfo source(path);
  const QString name = SubmissionCopyName(source.fileName());
  if (name.isEmpty()) return QString();
  // The copy lies in the source's folder, so RemoveInsidePlanFolder judges both by the same root.
  const QString target = source.absolutePath() + "/" + name;
  if (!CopyFile(path, target)) {
    qWarning().noquote() << "submission copy not written:" << name;
    return QString();
  }
  return target;
}

// ---------------------------------------------------------------- the end

void SubmitSchemeWidget::CreateMyCaseScheme(const QList<FileStat>& files) {
  if (!m_pending) {
    qWarning() << "uploaded plan files arrived without a submission waiting for them";
    return;
  }
  // Copied out before the reset, because the request body and the removal still need it.
  const Submission submission = *m_pending;
  m_pending.reset();
  // The button is enabled here, so the timer has nothing left to do.
  m_enableTimer->stop();
  m_submitButton->setEnabled(true);

  const QByteArray body = GenerateJson::BuildCreateSchemeJson(
      files, submission.schemes, submission.files, submission.gums, submission.caseId, submission.process, false);
  NetworkRequestFrame* front = NetworkRequestFrame::GetInstance();
  if (front->Request(ServerApi::kCreateMyCaseScheme, REQUEST_POST, body)) {
    ShowWorkbenchMessage(Pair("note", "提示"), Pair("plan successfully submitted.", "已成功提交方案到远程服务器"),
                         false);
    // On success the .rtp copies stay, while gum and other files go with their copies. After a
    // refused request below the .rtp copies go too.
    RemovePreparedFiles(submission, true);
    CloseHostWindow();
    return;
  }
  Warn(front->GetErrorMessage());
  RemovePreparedFiles(submission, false);
}

void SubmitSchemeWidget::UploadFailed() {
  // Makes a late or repeated failure report harmless. No message is shown here.
  if (!m_pending) return;
  const Submission submission = *m_pending;
  m_pending.reset();
  m_enableTimer->stop();
  RemovePreparedFiles(submission, false);
  m_submitButton->setEnabled(true);
}

void SubmitSchemeWidget::RemovePreparedFiles(const Submission& submission, bool keepRtpCopies) const {
  for (const SubmitFileInfo& file : submission.files) {
    // The .rtp source is the user's own plan file and is kept in either case; only its copy may
    // go.
    if (QFileInfo(file.localPath).suffix() == "rtp") {
      if (!keepRtpCopies) RemoveInsidePlanFolder(submission.caseId, file.uploadedPath);
      continue;
    }
    // Written by the plan block for this submission only.
    RemoveInsidePlanFolder(submission.caseId, file.localPath);
    RemoveInsidePlanFolder(submission.caseId, file.uploadedPath);
  }
  for (const SubmitGumFileInfo& gum : submission.gums) {
    RemoveInsidePlanFolder(submission.caseId, gum.localPath);
    RemoveInsidePlanFolder(submission.caseId, gum.uploadedPath);
  }
}

void SubmitSchemeWidget::RemoveInsidePlanFolder(const QString& caseId, const QString& path) const {
  // Covers entries whose copy was never made and files already removed.
  if (path.isEmpty() || !QFileInfo::exists(path)) return;
  const QString root =
      QFileInfo(SyncCommonMethod::GetCaseFolderPath(caseId) + "/UserDataInfo/Treatment").canonicalFilePath();
  // Canonical paths resolve links and "..", so the comparison sees where the file really lies. The
  // added "/" keeps a sibling such as "Treatment2" from matching "Treatment".
  const QString file = QFileInfo(path).canonicalFilePath();
  if (root.isEmpty() || !file.startsWith(root + "/")) {
    qWarning() << "kept a prepared file outside the case's plan folder";
    return;
  }
  QFile::remove(file);
}

void SubmitSchemeWidget::Warn(const QString& text) const { ShowWorkbenchMessage(Pair("warning", "警告"), text, false); }

void SubmitSchemeWidget::CloseHostWindow() {
  // window() is the top-level window that holds the form, or the form itself when it has no parent
  // window.
  if (QWidget* host = window()) host->close();
}
