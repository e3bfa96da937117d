/*
 * Fills the submission records page by joining two server lists, the submitted plans and their
 * history briefs, on the pair of recNum and seqNum, and gives each plan one review status for the
 * chooser. A plan click or a verification request from the web page then runs as one guarded
 * operation: m_busy refuses a second one, because requests, waits and dialogs run nested event
 * loops in which clicks still arrive. The slots hold a QPointer to the widget to notice that it
 * was destroyed meanwhile. The web page and this code talk through m_webCore, which is published
 * on the web channel.
 */
#include "cases/SchemeListWidget.h"

#include <QClipboard>
#include <QDebug>
#include <QEventLoop>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QTimer>
#include <QUrlQuery>
#include <QVBoxLayout>
#include <QWebChannel>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include "CurrentCaseStore.h"
#include "IniSetting.h"
#include "SessionStore.h"
#include "WorkbenchMessageBox.h"
#include "cases/CasePage.h"
#include "cases/CasePageUrl.h"
#include "cases/SchemeListChooseWidget.h"
#include "cases/SchemeReviewFramelessWidget.h"
#include "cases/WebCore.h"
#include "core/FunctionBlockManager.h"
#include "net/GenerateJson.h"
#include "net/LocalWait.h"
#include "net/NetworkRequestFrame.h"
#include "net/ServerApi.h"
#include "plan/TreatmentPlanFB.h"

namespace {

// Converts to the machine's time zone before formatting: 09:07 UTC on 5 March 2024 reads
// "2024/03/05 17:07" at UTC+8. An invalid time gives an empty string.
QString LocalTime(const QDateTime& time) { return time.toLocalTime().toString("yyyy/MM/dd HH:mm"); }

// A kept plan copy is named by the server: a base name in the plan folder.
bool PlainFileName(const QString& name) {
  // Separators and the colon are refused anywhere, so the name can't lead out of the plan folder
  // or name a drive. "a/b" and ".." fail, while "plan..1" passes, since only the exact names "."
  // and ".." are special.
  return !name.isEmpty() && name.size() <= 255 && !name.contains('/') && !name.contains('\\') && !name.contains(':') &&
         name != "." && name != "..";
}

// A plan opens when it names at least one jaw's file and every name it
// gives is a plain name (a plan of one jaw names no file for the other).
bool OpenablePlanFiles(const SchemeInfo& plan) {
  const QString& upper = plan.upperFileName;
  const QString& lower = plan.lowerFileName;
  // With this case gone, an empty name below means a jaw that was left out: upper "u1" with lower
  // "" opens, upper "u1" with lower "a/b" does not.
  if (upper.isEmpty() && lower.isEmpty()) return false;
  return (upper.isEmpty() || PlainFileName(upper)) && (lower.isEmpty() || PlainFileName(lower));
}

}  // namespace

// The widgets are created without a parent and get one when InitLayout puts them into layouts or
// the scroll area. The channel is a child of this widget from the start, while m_webCore gets no
// parent here and is deleted in the destructor.
SchemeListWidget::SchemeListWidget(QWidget* parent)
    : QWidget(parent),
      m_name(new QLabel),
      m_age(new QLabel),
      m_caseNumber(new QLabel),
      m_copy(new QPushButton(tr("Copy"))),
      m_scroll(new QScrollArea),
      m_chooser(new SchemeListChooseWidget),
      m_view(new QWebEngineView),
      m_webCore(new WebCore),
      m_channel(new QWebChannel(this)) {
  InitLayout();
}

// This runs before the QWidget destructor deletes the children, so the published object goes
// before the channel and the view that use it.
SchemeListWidget::~SchemeListWidget() { delete m_webCore; }

void SchemeListWidget::InitLayout() {
  // A plain QWidget subclass does not paint a style sheet background without this attribute, and
  // the white below would not show.
  setAttribute(Qt::WA_StyledBackground);
  setObjectName("SchemeListWidget");
  setStyleSheet("QWidget#SchemeListWidget{background-color:#FFFFFF;}");
  m_name->setObjectName("labelPatientName");
  m_age->setObjectName("labelPatientAge");
  m_caseNumber->setObjectName("labelCaseNumber");
  m_copy->setObjectName("btnCopy");
  // Under the label's default format a name that looks like markup would be rendered as rich text.
  m_name->setTextFormat(Qt::PlainText);

  auto* page = new QHBoxLayout(this);
  page->setSpacing(0);
  page->setContentsMargins(0, 0, 0, 0);
  auto* left = new QVBoxLayout;
  auto* right = new QVBoxLayout;
  // Stretch 0 against 1: the left column keeps its own width and the web view takes the extra
  // space when the window grows.
  page->addLayout(left, 0);
  page->addLayout(right, 1);
  left->setContentsMargins(20, 20, 20, 20);
  left->setSpacing(8);
  auto* nameRow = new QHBoxLayout;
  nameRow->setSpacing(8);
  nameRow->setContentsMargins(0, 0, 0, 0);
  nameRow->addWidget(m_name);
  nameRow->addWidget(m_age);
  nameRow->addStretch();
  auto* numberRow = new QHBoxLayout;
  numberRow->setSpacing(8);
  numberRow->setContentsMargins(0, 0, 0, 0);
  numberRow->addWidget(m_caseNumber);
  numberRow->addWidget(m_copy);
  numberRow->addStretch();
  left->addLayout(nameRow);
  left->addLayout(numberRow);
  m_scroll->setWidget(m_chooser);
  // The chooser keeps its own size instead of being fitted to the viewport, so a long list
  // scrolls.
  m_scroll->setWidgetResizable(false);
  // Wide enough for a plan button and the scroll bar.
  m_scroll->setMinimumWidth(215);
  left->addWidget(m_scroll);
  m_name->setStyleSheet("QLabel{font-size:13px; color: #2A3843; max-width:80px;}");
  m_age->setStyleSheet("QLabel{font-size:13px; color: rgba(54, 70, 80, 0.67);}");
  m_caseNumber->setStyleSheet("QLabel{font-size:13px; color: #4B5962;}");
  m_copy->setStyleSheet("QPushButton{border:0px; color: #4186AA;}");
  m_scroll->setStyleSheet("QScrollArea{border:0px; background-color:#FFFFFF;}");

  // The page is replaced first, because the settings and the web channel belong to the view's
  // current page; set earlier, they would stay with the page that is dropped.
  m_view->setPage(new CasePage(m_view));
  m_view->settings()->setAttribute(QWebEngineSettings::LocalStorageEnabled, true);
  m_view->setContextMenuPolicy(Qt::NoContextMenu);
  right->addWidget(m_view);

  // Only the server's own pages may ask for a verification.
  m_webCore->SetGate([this] { return CasePage::ShowsCasePages(m_view); });
  // The id is the name under which the page's script finds the object among the channel's objects,
  // so changing it here breaks the page.
  m_channel->registerObject("CoreId", m_webCore);
  m_view->page()->setWebChannel(m_channel);

  connect(m_webCore, &WebCore::toReviewScheme, this, &SchemeListWidget::onSchemeReview);
  connect(m_chooser, &SchemeListChooseWidget::triggerOnSchemeOpened, this, &SchemeListWidget::onSchemeSelected);
  connect(m_copy, &QPushButton::clicked, this, &SchemeListWidget::CopyCaseNumber);
  m_english = WorkbenchIsEnglish();

  // The cast gives null when the block is absent or of another type; onSchemeSelected then skips
  // loading the plan.
  m_planFB = dynamic_cast<TreatmentPlanFB*>(FunctionBlockManager::GetInstance()->GetFunctionBlock(FB_TREATMENT_PLAN));
}

// Both lists must be in place before the build, which looks up a history brief for each plan. A
// failed request does not stop the sequence: the build then uses the list kept from before, which
// is empty the first time.
void SchemeListWidget::RequestSchemeData() {
  RequestSchemeInfo();
  RequestSubmitHistory();
  BuildSchemeList();
}

void SchemeListWidget::RequestSchemeInfo() {
  const QString path =
      ServerApi::WithCaseId("case/schemeInfo/getSchemeInfoByCaseId", CurrentCaseStore::GetInstance().GetCaseId());
  qDebug().noquote() << QString("request schemelist url:%1").arg(path);
  NetworkRequestFrame* front = NetworkRequestFrame::GetInstance();
  // The reply is read from the shared request object right after its own request, before another
  // request can replace it. On failure m_records stays as it was.
  if (front->Request(path, REQUEST_GET)) m_records = GenerateJson::ParseSchemeDetail(front->GetReplyData());
}

void SchemeListWidget::RequestSubmitHistory() {
  const QString path =
      ServerApi::WithCaseId("case/schemeInfo/historyTpList", CurrentCaseStore::GetInstance().GetCaseId());
  qDebug().noquote() << QString("request submithistory url:%1").arg(path);
  NetworkRequestFrame* front = NetworkRequestFrame::GetInstance();
  if (front->Request(path, REQUEST_GET)) m_history = GenerateJson::ParseSchemeList(front->GetReplyData());
}

// A linear search in which the first match wins, should the history name the same pair twice.
SchemeBriefInfo SchemeListWidget::FindSchemeBrief(int recNum, int seqNum) const {
  for (const SchemeBriefInfo& brief : m_history)
    if (brief.recNum == recNum && brief.seqNum == seqNum) return brief;
  // No history entry: the plan's own status and result decide.
  SchemeBriefInfo none;
  // The -1 in caseCategories differs from 2, so ReviewStatus skips its approval branch and goes on
  // to status and isPass.
  none.recNum = recNum;
  none.seqNum = seqNum;
  none.caseCategories = -1;
  none.approveStatus = -1;
  return none;
}

// Lets onSchemeReview check numbers that arrive from the web page against the submissions last
// fetched.
bool SchemeListWidget::HasScheme(int recNum, int seqNum) const {
  for (const SchemeRecordInfo& record : m_records)
    if (record.recNum == recNum)
      for (const SchemeInfo& scheme : record.schemes)
        if (scheme.seqNum == seqNum) return true;
  return false;
}

// The history brief goes first: in category 2, approveStatus 1 gives 5, 0 gives 6 and other values
// give 0, whatever status and isPass say. In other categories those two decide: status 2 with
// isPass 0 gives 2, status 1 with isPass 1 gives 3, and a pair not listed gives 0. The brief must
// therefore be filled before the call.
int SchemeListWidget::ReviewStatus(const SchemeInfo& info) {
  if (info.brief.caseCategories == 2) {
    if (info.brief.approveStatus == 1) return 5;
    if (info.brief.approveStatus == 0) return 6;
    return 0;
  }
  if (info.status == 1 && info.isPass == 0) return 4;
  if (info.status == 1 && info.isPass == 1) return 3;
  if (info.status == 2 && info.isPass == 0) return 2;
  if (info.status == 2 && info.isPass == 1) return 1;
  return 0;
}

void SchemeListWidget::BuildSchemeList() {
  const CurrentCaseStore& store = CurrentCaseStore::GetInstance();
  const QString name = store.GetPatientName();
  // The label is empty until now, so its width is that of its style's limit.
  m_name->setText(m_name->fontMetrics().elidedText(name, Qt::ElideRight, 80));
  // The tooltip is rich text because of its font tag, so the name is escaped; it shows in full
  // what the label may have cut.
  m_name->setToolTip(QString("<font style='font-size:13px'>%1</font>").arg(name.toHtmlEscaped()));
  m_age->setText((m_english ? QString("%1 years old") : QString::fromUtf8("%1 岁")).arg(store.GetCaseDetail().age));
  m_caseNumber->setText(QString("ID:%1").arg(store.GetCaseAliasId()));

  // For this role the loop below keeps only plans with status 1 or 5. The filter works on plans,
  // not submissions: a submission that loses them all is still listed, with no entries.
  const bool onlyFinal = SessionStore::GetInstance().IsRoleId(6);
  QVector<SchemeListRecord> list;
  for (const SchemeRecordInfo& record : m_records) {
    SchemeListRecord item;
    item.submitTime = LocalTime(record.createTime);
    item.recNum = record.recNum;
    for (const SchemeInfo& scheme : record.schemes) {
      // A copy, so that the joined brief goes to the chooser with the entry while m_records stays
      // as the server sent it.
      SchemeInfo info = scheme;
      info.brief = FindSchemeBrief(record.recNum, scheme.seqNum);
      const int status = ReviewStatus(info);
      if (onlyFinal && status != 1 && status != 5) continue;
      item.entries.append({info.schemeName, record.recNum, info.seqNum, status, info});
    }
    list.append(item);
  }
  m_chooser->SetSchemeList(list);
  LoadWebPage();
}

QUrl SchemeListWidget::HistoryPageUrl(const QString& caseId) {
  QUrl url = CasePagesOrigin();
  // An empty address tells LoadWebPage that no server origin is known.
  if (url.isEmpty()) return url;
  url.setPath("/schemeSubmitHistoryWidget");
  QUrlQuery query;
  // Encoded beforehand so that a delimiter in the id can't split the query: "A&1" becomes "A%261".
  query.addQueryItem("caseId", QString::fromLatin1(QUrl::toPercentEncoding(caseId)));
  if (IniSetting::GetLanguage() != 0) query.addQueryItem("useLanguage", "en");
  url.setQuery(query);
  return url;
}

void SchemeListWidget::LoadWebPage() {
  const QUrl url = HistoryPageUrl(CurrentCaseStore::GetInstance().GetCaseId());
  if (url.isEmpty()) {
    qWarning() << "submission records: no server address for the history page";
    return;
  }
  CasePage::Load(m_view, url);
}

// Keeps the interface alive while waiting, so clicks, closing and even the destruction of the
// widget can happen inside. Being static, it touches no member afterwards; callers that do must
// guard themselves.
void SchemeListWidget::Wait(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
  const LocalWaitScope counted;
  loop.exec();
}

// Counts up from the given attempts to 3: starting at 0 it makes at most three requests, with 100
// ms after each failure. False means either that the server said so or that no request succeeded.
// The loop uses only locals and singletons, because the widget may be gone after a wait; the
// caller checks that.
bool SchemeListWidget::JudgeScheme(int attempts, int recNum, int seqNum) {
  NetworkRequestFrame* front = NetworkRequestFrame::GetInstance();
  const QString path = ServerApi::CaseWithTwoNumbers("case/caseStatus/scheme/judge",
                                                     CurrentCaseStore::GetInstance().GetCaseId(), recNum, seqNum);
  while (attempts < 3) {
    if (front->Request(path, REQUEST_GET)) return GenerateJson::ParseDataVariant(front->GetReplyData()).toBool();
    Wait(100);
    ++attempts;
  }
  return false;
}

void SchemeListWidget::onSchemeSelected(int recNum, SchemeInfo schemeInfo) {
  if (m_busy) {
    qDebug() << "submission records: a plan click while another plan is being opened or verified is ignored";
    // The refused plan's button must not stay checked as if its plan were open.
    m_chooser->UncheckScheme(recNum, schemeInfo.seqNum);
    return;
  }
  if (!OpenablePlanFiles(schemeInfo)) {
    // Nothing is switched to read-only: the strips would show whatever plan
    // was open as if it were this one.
    qWarning() << "submission records: refused a plan whose file names are missing or not plain names";
    m_chooser->UncheckScheme(recNum, schemeInfo.seqNum);
    ShowWorkbenchMessage(
        WorkbenchText("warning", "警告"),
        WorkbenchText("this submitted plan names no plan file that can be opened", "该提交方案没有可打开的方案文件"),
        false);
    return;
  }
  // Set before the first request, whose nested loop could deliver another plan click.
  m_busy = true;
  QPointer<SchemeListWidget> self(this);
  const bool judgeStatus = JudgeScheme(0, recNum, schemeInfo.seqNum);
  if (!self) return;
  const int tpProcess = CurrentCaseStore::GetInstance().GetTpProcess();
  // The order matters: the web page learns of the plan and the plan view is shown before the plan
  // is loaded, and the attachment and IPR flags are read only after loading, since they describe
  // the loaded plan. Without a plan block both flags go out as false.
  emit m_webCore->triggerOnSchemeMsgLoad(recNum, schemeInfo.seqNum, schemeInfo.schemeName, judgeStatus, tpProcess);
  emit m_chooser->triggerOnSchemeClosed(recNum, schemeInfo.seqNum);
  emit ShowTreatmentPlan(true);
  emit triggerOnSendRemoteSchemeCreateTime(LocalTime(schemeInfo.updateTime));
  bool attach = false;
  bool ipr = false;
  if (m_planFB) {
    // A jaw without a file gets no plan.
    std::string name = schemeInfo.schemeName.toLocal8Bit().toStdString();
    std::string upper = schemeInfo.upperFileName.toLocal8Bit().toStdString();
    std::string lower = schemeInfo.lowerFileName.toLocal8Bit().toStdString();
    m_planFB->GetRemoteTreatmentInfo(name, upper, lower);
    attach = m_planFB->IsTreatmentPlanExistAttach();
    ipr = m_planFB->IsTreatmentPlanExistIprWhenLoad();
  }
  emit existAttachmentAndIPR(attach, ipr);
  emit UpdateTreantPlayWidget(true);
  m_busy = false;
}

// Fetches both lists again, because the status depends on both, but updates only the matching
// button. The list is not rebuilt and the web page is not reloaded. A pair that is no longer
// listed changes nothing.
void SchemeListWidget::RefreshSchemeStatus(int recNum, int seqNum) {
  RequestSchemeInfo();
  RequestSubmitHistory();
  for (const SchemeRecordInfo& record : m_records) {
    if (record.recNum != recNum) continue;
    for (const SchemeInfo& scheme : record.schemes) {
      if (scheme.seqNum != seqNum) continue;
      SchemeInfo info = scheme;
      info.brief = FindSchemeBrief(recNum, seqNum);
      m_chooser->SetSchemeStatus(recNum, seqNum, ReviewStatus(info));
    }
  }
}

// The request comes from the web page, so it is checked before a dialog opens: no other operation
// running, a plan in the fetched records, and a case status of 24 or 27. A refusal is only logged.
void SchemeListWidget::onSchemeReview(int recNum, int seqNum, QString schemeName, QString roleName) {
  const int caseStatus = CurrentCaseStore::GetInstance().GetCaseStatus();
  if (m_busy) {
    qWarning() << "submission records: a verification request while another call runs is ignored";
    return;
  }
  if (!HasScheme(recNum, seqNum)) {
    qWarning() << "submission records: a verification request for a plan not in the records is ignored" << recNum
               << seqNum;
    return;
  }
  if (caseStatus != 24 && caseStatus != 27) {
    qWarning() << "submission records: a verification request in case status" << caseStatus << "is ignored";
    return;
  }
  m_busy = true;
  QPointer<SchemeListWidget> self(this);
  // Created without a parent, so destroying this widget during exec() does not delete the dialog
  // under its own loop. deleteLater comes before the check of self, so the dialog is released in
  // that case too.
  auto* review = new SchemeReviewFramelessWidget;
  review->SetReviewInfo(recNum, seqNum, schemeName, roleName);
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect area = screen->geometry();
    // Centres the dialog on the primary screen: 600 wide on a 1920 wide screen gives x = 660.
    review->move((area.width() - review->width()) / 2, (area.height() - review->height()) / 2);
  }
  const int result = review->exec();
  review->deleteLater();
  if (!self) return;
  // The refresh needs both answers: the review accepted and then the message box accepted.
  if (result == QDialog::Accepted &&
      ShowWorkbenchMessage(
          WorkbenchText("Success", "成功"),
          WorkbenchText("The plan has been completed with %1 review", "方案已完成%1评审").arg(roleName),
          false) == QDialog::Accepted) {
    RefreshSchemeStatus(recNum, seqNum);
    Wait(100);
    if (!self) return;
    // The judgement is a fixed false here, where onSchemeSelected passes the server's answer.
    emit m_webCore->triggerOnSchemeMsgLoad(recNum, seqNum, schemeName, false,
                                           CurrentCaseStore::GetInstance().GetTpProcess());
  }
  m_busy = false;
}

void SchemeListWidget::CopyCaseNumber() {
  // Takes the number back from the label by dropping the prefix that BuildSchemeList put there:
  // "ID:1024" gives "1024".
  const QString number = m_caseNumber->text().split(':').last();
  QGuiApplication::clipboard()->setText(number);
  ShowWorkbenchMessage(m_english ? QString("note") : QString::fromUtf8("提示"),
                       m_english ? QString("ID number copied to the clipboard successfully")
                                 : QString::fromUtf8("已成功复制病历号到剪切板"),
                       false);
}
