#include "cases/PatientListWidget.h"

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QDebug>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QTableView>
#include <QVBoxLayout>
#include <QWidgetAction>
#include <algorithm>

#include "CurrentCaseStore.h"
#include "IniSetting.h"
#include "SessionStore.h"
#include "SharedHelpers.h"
#include "WorkbenchLog.h"
#include "cases/CaseListTabs.h"
#include "cases/CaseStateFilterWidget.h"
#include "cases/DlgCaseStageAdjustList.h"
#include "cases/NoElideDelegate.h"
#include "cases/PatientListCheckDelegate.h"
#include "cases/PatientListModel.h"
#include "cases/PatientListViewHeader.h"
#include "net/DataSyncResult.h"
#include "net/GenerateJson.h"
#include "net/NetworkRequestFrame.h"
#include "net/ServerApi.h"
#include "WorkbenchMessageBox.h"
#include "widgets/StyledControls.h"

namespace {

bool English() {
  const int language = IniSetting::GetLanguage();
  return language != -1 && language != 0;
}

QString Text(const char* english, const char* chinese) {
  return English() ? QString(english) : QString::fromUtf8(chinese);
}

// Width shares of the eight columns, out of 1360.
const int kShares[8] = {120, 200, 160, 160, 140, 200, 160, 220};

struct HeaderText {
  const char* english;
  const char* chinese;
};
const HeaderText kHeaderTexts[8] = {{"case ID", "病历号"},       {"patient name", "患者姓名"},
                                    {"dentist", "负责医生"},     {"design center", "设计中心"},
                                    {"submit date", "提交时间"}, {"step", "步数"},
                                    {"case status", "病例状态"}, {"operation", "操作"}};

QString JoinNumbers(const QList<int>& numbers) {
  QStringList parts;
  for (int n : numbers) parts << QString::number(n);
  return parts.join(',');
}

bool HasRole(int n) { return SessionStore::GetInstance().IsRoleId(n); }

}  // namespace

PatientListWidget::PatientListWidget(QWidget* parent) : QWidget(parent) {
  CreateMembers();
  BuildForm();
  m_progressBar->hide();
  BuildTabButtons();
  BuildHeaderCells();
  BuildPageBar();
  m_stackedWidget->addWidget(m_myCase);
  m_stackedWidget->addWidget(m_auxiliaryCase);
  m_stackedWidget->addWidget(m_handlingCase);
  m_stackedWidget->addWidget(m_finishedCase);
  BuildTable();
  ConnectSignals();
  BuildSidebar();
  BuildFilterMenus();
  m_tableView->setItemDelegateForColumn(1, new NoElideDelegate(m_tableView));
  m_tableView->setItemDelegateForColumn(2, new NoElideDelegate(m_tableView));
  UpdateColumnWidths();
}

PatientListWidget::~PatientListWidget() = default;

void PatientListWidget::CreateMembers() {
  m_myCase = new MyCaseWidget(this);
  m_auxiliaryCase = new AuxiliaryCaseWidget(this);
  m_handlingCase = new HandlingCaseWidget(this);
  m_finishedCase = new FinishedCaseWidget(this);
  m_model = new PatientListModel(this);
  m_delegate = new PatientListCheckDelegate(this);
  m_labCurrentPage = new QLabel(this);
  m_labTotalPage = new QLabel(this);
  m_labPageTo = new QLabel(this);
  m_pageCombo = new CustomQComboBox(this);
  m_menu = new QMenu(this);
  m_menuFordesignSlect = new QMenu(this);
  m_caseStateFilter = new CaseStateFilterWidget(this);
  m_designerFilter = new CaseStateFilterWidgetFordesignSlect(this);
  m_tabGroup = new QButtonGroup(this);
  m_relatedCases = std::make_shared<DlgCaseStageAdjustList>();
}

void PatientListWidget::BuildForm() {
  if (objectName().isEmpty()) setObjectName("PatientListWidgetClass");
  resize(1440, 800);
  setMinimumSize(0, 800);
  setWindowTitle(Text("patient List", "患者列表"));
  auto* layout = new QHBoxLayout(this);
  layout->setObjectName("horizontalLayout");
  layout->setSpacing(0);
  layout->setContentsMargins(0, 0, 0, 0);

  auto* sidebar = new QFrame(this);
  sidebar->setObjectName("frame_3");
  // The column widths leave the table W - 261 px: a 200 px sidebar and the
  // table's padding and header margin.
  sidebar->setFixedWidth(200);
  auto* sideLayout = new QVBoxLayout(sidebar);
  sideLayout->setObjectName("verticalLayout_2");
  sideLayout->setSpacing(0);
  sideLayout->setContentsMargins(20, 14, 20, 32);
  auto* top = new QFrame(sidebar);
  top->setObjectName("frame");
  auto* topLayout = new QVBoxLayout(top);
  topLayout->setSpacing(0);
  topLayout->setContentsMargins(0, 0, 0, 0);
  auto* avatarFrame = new QFrame(top);
  avatarFrame->setObjectName("frame_2");
  avatarFrame->setMinimumHeight(100);
  avatarFrame->setMaximumWidth(160);
  auto* avatarLayout = new QHBoxLayout(avatarFrame);
  avatarLayout->setSpacing(0);
  avatarLayout->setContentsMargins(0, 0, 0, 0);
  m_imageUser = new QLabel(avatarFrame);
  m_imageUser->setObjectName("imageUser");
  m_imageUser->setFixedSize(100, 100);
  avatarLayout->addStretch();
  avatarLayout->addWidget(m_imageUser);
  avatarLayout->addStretch();
  topLayout->addWidget(avatarFrame);
  topLayout->addSpacing(12);
  m_txtWelcome = new QLabel(Text("welcome", "欢迎"), top);
  m_txtWelcome->setObjectName("txtWelcome");
  m_txtWelcome->setStyleSheet("QLabel{\n\tfont-size:15px;\n\tcolor:black;\n}");
  m_txtWelcome->setAlignment(Qt::AlignCenter);
  topLayout->addWidget(m_txtWelcome);
  topLayout->addSpacing(32);
  m_btnNewCase = new QPushButton(Text("new case", "新建病例"), top);
  m_btnNewCase->setObjectName("btnNewCase");
  m_btnNewCase->setMaximumWidth(160);
  m_btnNewCase->setStyleSheet(
      "QPushButton{font-size:15px;color:black;border-radius:8px;background:#5BA1C6;min-height:38px;"
      "min-width:158px;border:1px solid rgba(0, 0, 0, 0.17);}QPushButton:hover{background:rgb(74, 130, 159);}"
      "QPushButton:pressed{background:rgb(66, 114, 139);}");
  topLayout->addWidget(m_btnNewCase);
  sideLayout->addWidget(top);
  sideLayout->addSpacing(32);
  m_frameButton = new QFrame(sidebar);
  m_frameButton->setObjectName("frameButton");
  sideLayout->addWidget(m_frameButton);
  sideLayout->addStretch();
  m_imageCompany = new QLabel(sidebar);
  m_imageCompany->setObjectName("imageCompany");
  m_imageCompany->setAlignment(Qt::AlignCenter);
  sideLayout->addWidget(m_imageCompany);
  layout->addWidget(sidebar);

  auto* right = new QFrame(this);
  right->setObjectName("frame_4");
  right->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  auto* rightLayout = new QVBoxLayout(right);
  rightLayout->setObjectName("verticalLayout_3");
  rightLayout->setSpacing(0);
  rightLayout->setContentsMargins(0, 0, 0, 0);
  m_stackedWidget = new QStackedWidget(right);
  m_stackedWidget->setObjectName("stackedWidget");
  m_stackedWidget->setStyleSheet("QStackedWidget{\n\tmax-height:60px;\n}");
  rightLayout->addWidget(m_stackedWidget);
  m_frameHeader = new QFrame(right);
  m_frameHeader->setObjectName("frameHeader");
  m_frameHeader->setStyleSheet(
      "QFrame#frameHeader{border:1px solid rgb(224, 224, 224);min-height:48px;max-height:48px;"
      "background:rgb(250, 250, 250);}");
  rightLayout->addWidget(m_frameHeader);
  m_progressBar = new QProgressBar(right);
  m_progressBar->setObjectName("progressBar");
  m_progressBar->setMinimumSize(0, 4);
  m_progressBar->setMaximumSize(16777215, 4);
  m_progressBar->setStyleSheet(
      "QProgressBar{border:none;background:rgb(240, 240, 240);}QProgressBar::chunk{background:rgb(0, 170, 255);}");
  m_progressBar->setValue(24);
  m_progressBar->setTextVisible(false);
  rightLayout->addWidget(m_progressBar);
  m_tableView = new QTableView(right);
  m_tableView->setObjectName("tableView");
  m_tableView->setStyleSheet(
      "QTableView{border:none;padding-left:32px;background:white;outline:none;}"
      "QTableView::item:selected{border:none;color:#323232;background:rgb(219, 250, 255);}"
      "QTableView::item:focus:!selected{background:transparent;}");
  rightLayout->addWidget(m_tableView);
  m_framePage = new QFrame(right);
  m_framePage->setObjectName("framePage");
  m_framePage->setStyleSheet("QFrame #framePage{\nmin-height:40px;\nbackground:rgb(255, 255, 255);\n}");
  rightLayout->addWidget(m_framePage);
  auto* footer = new QFrame(right);
  footer->setObjectName("frameFooter");
  footer->setStyleSheet("QFrame{\n\tmin-height:60px;\n}");
  rightLayout->addWidget(footer);
  layout->addWidget(right);
}

void PatientListWidget::BuildTabButtons() {
  const char* icons[4] = {"btnMyCase", "btnAuxiliaryCase", "btnHandlingCase", "btnFinishedCase"};
  const HeaderText texts[4] = {{"my case", "我的病例"},
                               {"auxiliary case", "辅助病例"},
                               {"process case", "处理病例"},
                               {"finished case", "完成病例"}};
  auto* layout = new QVBoxLayout(m_frameButton);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(8);
  for (int tab = 0; tab < 4; ++tab) {
    auto* button = new PatientListButton(Text(texts[tab].english, texts[tab].chinese),
                                         QString(":/images/%1_normal.svg").arg(icons[tab]),
                                         QString(":/images/%1_checked.svg").arg(icons[tab]), m_frameButton);
    button->setCheckable(true);
    m_tabGroup->addButton(button, tab);
    layout->addWidget(button);
    m_tabButtons << button;
  }
}

void PatientListWidget::BuildHeaderCells() {
  auto* layout = new QHBoxLayout(m_frameHeader);
  layout->setContentsMargins(28, 0, 0, 0);
  layout->setSpacing(0);
  for (int column = 0; column < 8; ++column) {
    const QString text = Text(kHeaderTexts[column].english, kHeaderTexts[column].chinese);
    PatientListViewHeader* cell = nullptr;
    if (column == 3)
      cell = m_designCenterCell = new ViewHeaderCaseState(text, m_frameHeader);
    else if (column == 4)
      cell = m_submitTimeCell = new ViewHeaderSubmitTime(text, m_frameHeader);
    else if (column == 6)
      cell = m_caseStatusCell = new ViewHeaderCaseState(text, m_frameHeader);
    else
      cell = new PatientListViewHeader(text, m_frameHeader);
    if (column > 0) layout->addStretch(1);
    layout->addWidget(cell);
    m_headerCells << cell;
  }
}

void PatientListWidget::BuildPageBar() {
  m_labCurrentPage->setObjectName("labCurrentPage");
  m_labCurrentPage->setStyleSheet("QLabel#labCurrentPage{font-size:14px}");
  m_labTotalPage->setObjectName("labTotalPage");
  m_labTotalPage->setStyleSheet("QLabel#labTotalPage{font-size:14px}");
  m_btnPrevious = new BorderLineButton(Text("previous", "上一页"), m_framePage);
  m_btnPrevious->setObjectName("previous");
  m_btnPrevious->setFixedSize(100, 30);
  m_btnNext = new BorderLineButton(Text("next", "下一页"), m_framePage);
  m_btnNext->setObjectName("next");
  m_btnNext->setFixedSize(100, 30);
  m_labPageTo->setObjectName("labPageTo");
  m_labPageTo->setText(Text("go to", "跳转到"));
  m_labPageTo->setStyleSheet("QLabel#labPageTo{font-size:14px}");
  m_pageCombo->setObjectName("pageCombo");
  m_pageCombo->setFixedWidth(60);
  m_pageCombo->setView(new QListView(m_pageCombo));
  auto* layout = new QHBoxLayout(m_framePage);
  layout->setContentsMargins(32, 0, 32, 0);
  layout->setSpacing(0);
  layout->addWidget(m_labCurrentPage);
  layout->addSpacing(20);
  layout->addWidget(m_labTotalPage);
  layout->addStretch();
  layout->addWidget(m_btnPrevious);
  layout->addSpacing(10);
  layout->addWidget(m_btnNext);
  layout->addStretch();
  layout->addWidget(m_labPageTo);
  layout->addSpacing(20);
  layout->addWidget(m_pageCombo);
}

void PatientListWidget::BuildTable() {
  for (int column = 0; column < 8; ++column)
    m_model->setHeaderData(column, Qt::Horizontal, Text(kHeaderTexts[column].english, kHeaderTexts[column].chinese),
                           Qt::DisplayRole);
  m_tableView->setModel(m_model);
  m_tableView->horizontalHeader()->hide();
  m_tableView->horizontalHeader()->setMinimumSectionSize(32);
  m_tableView->horizontalHeader()->setHighlightSections(false);
  m_tableView->horizontalHeader()->setStretchLastSection(true);
  m_tableView->verticalHeader()->hide();
  m_tableView->verticalHeader()->setMinimumSectionSize(48);
  m_tableView->verticalHeader()->setDefaultSectionSize(48);
  m_tableView->verticalHeader()->setHighlightSections(false);
  m_tableView->setContextMenuPolicy(Qt::CustomContextMenu);
  m_tableView->setSelectionBehavior(QAbstractItemView::SelectRows);
  m_tableView->setSelectionMode(QAbstractItemView::SingleSelection);
  m_tableView->setItemDelegate(m_delegate);
  m_tableView->setShowGrid(false);
  m_tableView->setMouseTracking(true);
  m_tableView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

void PatientListWidget::ConnectSignals() {
  for (PatientListButton* button : m_tabButtons)
    connect(button, &QToolButton::clicked, this, &PatientListWidget::ClickCaseClassifyOfpage);
  connect(m_tableView, &QTableView::doubleClicked, this, &PatientListWidget::slotRowDoubleClicked);
  connect(m_tableView, &QTableView::customContextMenuRequested, this, &PatientListWidget::onContextMenuClicked);
  connect(m_delegate, &PatientListCheckDelegate::triggerOnConfirmOperate, this, &PatientListWidget::onConfirmOfStatus);
  connect(m_delegate, &PatientListCheckDelegate::triggerOnDeniedOperate, this, &PatientListWidget::onDeniedOfStatus);
  connect(&m_dataSync, &DataSync::finishDataSync, this, &PatientListWidget::onDataSyncFinished);
  connect(&m_dataSync, &DataSync::cancelDataSync, this, &PatientListWidget::onDataSyncCancel);
  connect(&m_dataSync, &DataSync::refreshProgressBar, this, &PatientListWidget::onProgressBarRefresh);
  connect(&m_dataSync, &DataSync::setProgressBarMaxValue, this, &PatientListWidget::onProgressBarMaxValueSet);
  connect(m_btnPrevious, &QPushButton::clicked, this, &PatientListWidget::prevPage);
  connect(m_btnNext, &QPushButton::clicked, this, &PatientListWidget::nextPage);
  connect(m_pageCombo, &QComboBox::currentTextChanged, this, &PatientListWidget::gotoPage);
  connect(m_myCase, &MyCaseWidget::triggerOnSearchInput, this, &PatientListWidget::onSearchBarClick);
  connect(m_auxiliaryCase, &SubTabCaseWidget::triggerOnSearchInput, this, &PatientListWidget::onSearchBarClick);
  connect(m_handlingCase, &SubTabCaseWidget::triggerOnSearchInput, this, &PatientListWidget::onSearchBarClick);
  connect(m_finishedCase, &SubTabCaseWidget::triggerOnSearchInput, this, &PatientListWidget::onSearchBarClick);
  connect(m_submitTimeCell, &ViewHeaderSubmitTime::AscendSubmitTimeOrder, this, &PatientListWidget::CaseListAscOrder);
  connect(m_submitTimeCell, &ViewHeaderSubmitTime::DescendSubmitTimeOrder, this, &PatientListWidget::CaseListDescOrder);
  connect(m_submitTimeCell, &ViewHeaderSubmitTime::NormalSubmitTimeOrder, this, &PatientListWidget::CaseListNormal);
  connect(m_caseStatusCell, &ViewHeaderCaseState::triggerOnMenuActive, this,
          &PatientListWidget::caseStatusFilterMenuActive);
  connect(m_designCenterCell, &ViewHeaderCaseState::triggerOnMenuActive, this,
          &PatientListWidget::caseStatusFilterMenuActive__fordesignSlect);
  connect(m_caseStateFilter, &CaseStateFilterWidget::triggerOnFilter, this, &PatientListWidget::caseStatusFilterChange);
  connect(m_designerFilter, &CaseStateFilterWidgetFordesignSlect::triggerOnFilter, this,
          &PatientListWidget::caseStatusFilterChange);
  connect(m_btnNewCase, &QPushButton::clicked, this, &PatientListWidget::onOpenCreateCaseWidget);
  connect(m_myCase, &MyCaseWidget::triggerOpenCreateCaseWidget, this, &PatientListWidget::onOpenCreateCaseWidget);
  connect(m_auxiliaryCase, &SubTabCaseWidget::triggerOnTabActived, this, &PatientListWidget::onTabActiveChange);
  connect(m_handlingCase, &SubTabCaseWidget::triggerOnTabActived, this, &PatientListWidget::onTabActiveChange);
  connect(m_finishedCase, &SubTabCaseWidget::triggerOnTabActived, this, &PatientListWidget::onTabActiveChange);
  connect(m_relatedCases.get(), &DlgCaseStageAdjustList::stageAdjustTableViewDoubleClickTriggered, this,
          &PatientListWidget::onCaseDataDownloadSync);
}

void PatientListWidget::BuildSidebar() {
  const UserInfo user = SessionStore::GetInstance().GetUserInfo();
  m_txtWelcome->setText(QString("Hi Dr. %1").arg(user.userName));
  m_imageUser->setStyleSheet(
      QString("QLabel#%1{width: 100px;\t\t\theight: 100px;\t\t    border-radius: 50px;\t        border:1px solid "
              "lightgray;\t\t    background-color: #F5F5F5;} ")
          .arg(m_imageUser->objectName()));
  m_imageUser->setAlignment(Qt::AlignCenter);
  QPixmap picture;
  if (!user.userIcon.isEmpty()) picture.loadFromData(NetworkRequestFrame::GetInstance()->GetUrlContent(user.userIcon));
  if (picture.isNull()) picture.load(":/images/patientLogo.png");
  m_imageUser->setPixmap(RoundedPixmap(picture.scaled(100, 100, Qt::IgnoreAspectRatio, Qt::SmoothTransformation), 50));
  m_imageCompany->setPixmap(QIcon(":/images/imageCompany.png").pixmap(146, 25));
}

void PatientListWidget::BuildFilterMenus() {
  m_caseStateFilter->SetMode(false);
  auto* action = new QWidgetAction(this);
  action->setDefaultWidget(m_caseStateFilter);
  m_menu->setObjectName("Menu");
  m_menu->addAction(action);
  m_menu->setStyleSheet("QMenu#Menu{border:0px;background:#FFFFFF}");
  m_caseStatusCell->setMenu(m_menu);
  m_designerFilter->SetMode(false);
  auto* designAction = new QWidgetAction(this);
  designAction->setDefaultWidget(m_designerFilter);
  m_menuFordesignSlect->setObjectName("mMenuFordesignSlect");
  m_menuFordesignSlect->addAction(designAction);
  m_designCenterCell->setMenu(m_menuFordesignSlect);
}

void PatientListWidget::UpdateColumnWidths() {
  const int w = width();
  for (int column = 0; column < 8; ++column) {
    m_headerCells[column]->setFixedWidth((w - 286) * kShares[column] / 1360);
    m_tableView->setColumnWidth(column, (w - 261) * kShares[column] / 1360);
  }
  qDebug() << "table title bar width:" << w - 261;
}

void PatientListWidget::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  UpdateColumnWidths();
}

CaseSearchWidget* PatientListWidget::SearchBoxOf(int tab) const {
  switch (tab) {
    case 0:
      return m_myCase->GetSearchWidget();
    case 1:
      return m_auxiliaryCase->GetSearchWidget();
    case 2:
      return m_handlingCase->GetSearchWidget();
    default:
      return m_finishedCase->GetSearchWidget();
  }
}

// Steps 5-10 of a tab load, shared by the loaders and ShowTab.
void PatientListWidget::LoadTab(int tab, int subTab) {
  CurrentCaseStore& store = CurrentCaseStore::GetInstance();
  const int page = store.GetListType();
  m_statusList.clear();
  const QString filter = store.GetStatusFilter();
  if (!filter.isEmpty())
    for (const QString& part : filter.split(',')) m_statusList << part.toInt();
  // The panels emit while they re-check; only the load below asks the server.
  const QList<int> chosen = m_statusList;
  m_restoringFilters = true;
  m_caseStateFilter->SetCheckedStatuses(chosen);
  m_designerFilter->SetCheckedStatuses(chosen);
  m_restoringFilters = false;
  m_statusList = chosen;
  const QString search = store.GetSearchText();
  SearchBoxOf(tab)->SetText(search);
  QueryCaseList(tab, subTab, page, m_statusList, search);
  store.Reset();
}

void PatientListWidget::ShowMyCaseTab() {
  CurrentCaseStore::GetInstance().SetPageInfo(0, 0);
  m_stackedWidget->setCurrentIndex(0);
  m_caseStateFilter->SetMode(false);
  LoadTab(0, 0);
}

void PatientListWidget::ShowAuxiliaryCaseTab() {
  CurrentCaseStore::GetInstance().SetPageInfo(1, 0);
  m_stackedWidget->setCurrentIndex(1);
  m_auxiliaryCase->SetActiveTab(0);
  m_caseStateFilter->SetMode(true);
  LoadTab(1, 0);
}

void PatientListWidget::ShowHandlingCaseTab() {
  const int subTab = HasRole(1) ? 0 : 1;
  CurrentCaseStore::GetInstance().SetPageInfo(2, subTab);
  m_stackedWidget->setCurrentIndex(2);
  m_handlingCase->SetActiveTab(subTab);
  m_caseStateFilter->SetMode(subTab == 1);
  LoadTab(2, subTab);
}

void PatientListWidget::ShowFinishedCaseTab() {
  const int subTab = HasRole(1) ? 0 : 1;
  CurrentCaseStore::GetInstance().SetPageInfo(3, subTab);
  m_stackedWidget->setCurrentIndex(3);
  m_finishedCase->SetActiveTab(subTab);
  m_caseStateFilter->SetMode(subTab == 1);
  LoadTab(3, subTab);
}

void PatientListWidget::ShowTab(int tab, int subTab) {
  if (tab < 0 || tab > 3) return;
  m_stackedWidget->setCurrentIndex(tab);
  if (tab == 0) {
    m_caseStateFilter->SetMode(false);
  } else if (tab == 1) {
    m_auxiliaryCase->SetActiveTab(subTab);
    m_caseStateFilter->SetMode(true);
  } else {
    (tab == 2 ? static_cast<SubTabCaseWidget*>(m_handlingCase) : m_finishedCase)->SetActiveTab(subTab);
    if (subTab == 0 || subTab == 1) m_caseStateFilter->SetMode(subTab == 1);
  }
  LoadTab(tab, subTab);
}

void PatientListWidget::ReloadCurrentTab() {
  int tab = 0, subTab = 0;
  CurrentCaseStore::GetInstance().GetPageInfo(tab, subTab);
  ShowTab(tab, subTab);
}

void PatientListWidget::RestoreActiveTab() {
  CurrentCaseStore& store = CurrentCaseStore::GetInstance();
  int tab = 0, subTab = 0;
  store.GetPageInfo(tab, subTab);
  if (!HasRole(1) && tab == 0) store.SetPageInfo(1, 0);
  store.GetPageInfo(tab, subTab);
  if (QAbstractButton* button = m_tabGroup->button(tab)) button->setChecked(true);
  ShowTabByIndex(tab);
}

void PatientListWidget::ShowTabByIndex(int tab) {
  switch (tab) {
    case 0:
      ShowMyCaseTab();
      break;
    case 1:
      ShowAuxiliaryCaseTab();
      break;
    case 2:
      ShowHandlingCaseTab();
      break;
    case 3:
      ShowFinishedCaseTab();
      break;
    default:
      break;
  }
}

void PatientListWidget::ClickCaseClassifyOfpage(bool) {
  const int id = m_tabGroup->checkedId();
  int tab = 0, subTab = 0;
  CurrentCaseStore::GetInstance().GetPageInfo(tab, subTab);
  if (id != tab) CurrentCaseStore::GetInstance().Reset();
  ShowTabByIndex(id);
}

void PatientListWidget::onTabActiveChange(int page, int index) {
  CurrentCaseStore::GetInstance().SetPageInfo(page, index);
  ShowTab(page, index);
}

QString PatientListWidget::CaseListQueryPath(int tab, int subTab, int page, const QList<int>& statuses,
                                             const QString& search) {
  const char* endpoint = "";
  if (tab == 0)
    endpoint = ServerApi::kMyCaseList;
  else if (tab == 1)
    endpoint = ServerApi::kDesignCenterCaseList;
  else if (tab == 2 || tab == 3)
    endpoint = subTab == 0 ? ServerApi::kMyCaseList : ServerApi::kDesignCenterCaseList;
  QString status;
  if (!statuses.isEmpty()) {
    status = JoinNumbers(statuses);
  } else if (tab == 1 && subTab == 1) {
    status = HasRole(2) ? "24" : HasRole(1) ? "27" : "24,27";
  } else if (tab == 1 && subTab == 2) {
    status = "0,4,6,8,11,10,12";
  } else if (tab == 2 && subTab == 0) {
    if (HasRole(1)) status = "0,4,6,8,27,30,40,42,44";
  } else if (tab == 2) {
    const char* byRole[7] = {"15,18", "24", "10,12", "15,18", "32", "35", "37"};
    // Tested in the table's order: role 2 first, then 1, 3, 4, ...
    const int order[7] = {2, 1, 3, 4, 5, 6, 7};
    for (int n : order)
      if (HasRole(n)) {
        status = byRole[n - 1];
        break;
      }
  } else if (tab == 3) {
    status = "50";
  }
  return ServerApi::CaseListPath(endpoint, page, 20, status, search);
}

void PatientListWidget::QueryCaseList(int tab, int subTab, int page, const QList<int>& statuses,
                                      const QString& search) {
  LoadCaseList(CaseListQueryPath(tab, subTab, page, statuses, search));
}

void PatientListWidget::LoadCaseList(const QString& path) {
  if (m_loading || m_retired) return;
  const CurrentCaseStore& store = CurrentCaseStore::GetInstance();
  const LoadState state{store.GetSelectedRow(), store.GetCaseAliasId(), store.GetSortMode()};
  NetworkRequestFrame* front = NetworkRequestFrame::GetInstance();
  if (front->IsWaiting()) {
    // Another window's call waits below on the stack and holds the front:
    // the load runs once it is free, never silently empty.
    qCInfo(lcWorkbench) << "case list: the load waits for a running server call";
    m_queuedLoad = QueuedLoad{path, state};
    connect(front, &NetworkRequestFrame::requestFinished, this, &PatientListWidget::RunQueuedLoad,
            static_cast<Qt::ConnectionType>(Qt::QueuedConnection | Qt::UniqueConnection));
    return;
  }
  m_queuedLoad.reset();
  RunLoad(path, state);
}

void PatientListWidget::RunQueuedLoad() {
  if (!m_queuedLoad || m_loading || m_retired || NetworkRequestFrame::GetInstance()->IsWaiting()) return;
  const QueuedLoad load = *m_queuedLoad;
  m_queuedLoad.reset();
  RunLoad(load.path, load.state);
}

void PatientListWidget::RunLoad(const QString& path, const LoadState& state) {
  m_loading = true;
  m_rows.clear();
  NetworkRequestFrame* front = NetworkRequestFrame::GetInstance();
  if (front->Request(path, REQUEST_GET)) {
    int page = -1, pages = -1, total = -1;
    m_rows = GenerateJson::ParseCaseList(front->GetReplyData(), page, pages, total);
    if (page != -1) m_pageNum = page;
    if (pages != -1) m_pageCount = pages;
    if (total != -1) m_total = total;
    SortRows(m_rows, state.sortMode);
    m_model->SetCaseList(m_rows);
    UpdatePageControls();
  }
  if (state.selectedRow != -1) {
    const QString& alias = state.caseAliasId;
    const int target =
        m_model->GetCase(state.selectedRow).caseAliasId == alias ? state.selectedRow : m_model->FindRowByAlias(alias);
    if (target < m_model->rowCount()) m_tableView->selectRow(target);
  }
  m_loading = false;
}

void PatientListWidget::SortRows(QList<PatientListData>& rows, int mode) {
  CurrentCaseStore::GetInstance().SetSortMode(mode);
  if (mode == 1)
    std::sort(rows.begin(), rows.end(),
              [](const PatientListData& a, const PatientListData& b) { return a.createTime > b.createTime; });
  else if (mode == 2)
    std::sort(rows.begin(), rows.end(),
              [](const PatientListData& a, const PatientListData& b) { return a.createTime < b.createTime; });
  else
    std::sort(rows.begin(), rows.end(),
              [](const PatientListData& a, const PatientListData& b) { return a.caseId > b.caseId; });
}

void PatientListWidget::CaseListAscOrder() {
  SortRows(m_rows, 2);
  m_model->SetCaseList(m_rows);
}

void PatientListWidget::CaseListDescOrder() {
  SortRows(m_rows, 1);
  m_model->SetCaseList(m_rows);
}

void PatientListWidget::CaseListNormal() {
  SortRows(m_rows, 0);
  m_model->SetCaseList(m_rows);
}

void PatientListWidget::onSearchBarClick(QString inputText) {
  CurrentCaseStore::GetInstance().SetSearchText(inputText);
  int tab = 0, subTab = 0;
  CurrentCaseStore::GetInstance().GetPageInfo(tab, subTab);
  QueryCaseList(tab, subTab, 1, m_statusList, inputText);
}

void PatientListWidget::OpenFilterMenu(QWidget* cell, QMenu* menu) {
  int tab = 0, subTab = 0;
  CurrentCaseStore::GetInstance().GetPageInfo(tab, subTab);
  if (!(tab == 0 || (tab == 1 && subTab == 0))) return;
  const QPoint point(cell->x() + cell->width(), cell->y() + m_stackedWidget->height() + cell->height() + 5);
  menu->exec(mapToGlobal(point));
}

void PatientListWidget::caseStatusFilterMenuActive() { OpenFilterMenu(m_caseStatusCell, m_menu); }

void PatientListWidget::caseStatusFilterMenuActive__fordesignSlect() {
  OpenFilterMenu(m_designCenterCell, m_menuFordesignSlect);
}

void PatientListWidget::caseStatusFilterChange(QList<int> filterList) {
  if (m_restoringFilters) return;
  m_statusList = filterList;
  int tab = 0, subTab = 0;
  CurrentCaseStore::GetInstance().GetPageInfo(tab, subTab);
  QueryCaseList(tab, subTab, 1, m_statusList, QString());
}

void PatientListWidget::gotoPage(QString index) {
  if (index.isEmpty()) return;
  const int n = index.toInt();
  if (n == m_pageNum) return;
  const int page = std::min(std::max(n, 1), m_pageCount);
  CurrentCaseStore::GetInstance().SetListType(page);
  int tab = 0, subTab = 0;
  CurrentCaseStore::GetInstance().GetPageInfo(tab, subTab);
  QueryCaseList(tab, subTab, page, m_statusList, QString());
}

void PatientListWidget::nextPage() {
  const int page = std::min(m_pageNum + 1, m_pageCount);
  CurrentCaseStore::GetInstance().SetListType(page);
  int tab = 0, subTab = 0;
  CurrentCaseStore::GetInstance().GetPageInfo(tab, subTab);
  QueryCaseList(tab, subTab, page, m_statusList, QString());
}

void PatientListWidget::prevPage() {
  const int page = std::max(m_pageNum - 1, 1);
  CurrentCaseStore::GetInstance().SetListType(page);
  int tab = 0, subTab = 0;
  CurrentCaseStore::GetInstance().GetPageInfo(tab, subTab);
  QueryCaseList(tab, subTab, page, m_statusList, QString());
}

void PatientListWidget::UpdatePageControls() {
  m_labCurrentPage->setText(English() ? QString("page %1").arg(m_pageNum)
                                      : QString::fromUtf8("第 %1 页").arg(m_pageNum));
  m_labTotalPage->setText(English() ? QString("total %1 pages / %2 items").arg(m_pageCount).arg(m_total)
                                    : QString::fromUtf8("共 %1 页 / %2 条").arg(m_pageCount).arg(m_total));
  m_btnPrevious->setEnabled(m_pageNum != 1);
  m_btnNext->setEnabled(m_pageNum != m_pageCount);
  if (m_pageCombo->count() != m_pageCount) {
    // Refilling reports nothing: the page on show is set just below.
    const QSignalBlocker blocker(m_pageCombo);
    m_pageCombo->clear();
    for (int page = 1; page <= m_pageCount; ++page) m_pageCombo->addItem(QString::number(page));
  }
  m_pageCombo->setCurrentText(QString::number(m_pageNum));
}

bool PatientListWidget::CheckAndStoreCase(const PatientListData& record, int row) {
  if (record.caseStatus < 8) return false;
  CurrentCaseStore& store = CurrentCaseStore::GetInstance();
  store.SetSelectedRow(row);
  store.SetCaseStatus(record.caseStatus);
  store.SetCaseAliasId(record.caseAliasId);
  store.SetPatientName(record.patientName);
  store.SetListType(m_pageNum);
  store.SetCaseCategories(record.caseCategories);
  store.SetDesigner(record.designer);
  store.SetTpProcess(record.tpProcess);
  store.SetStatusFilter(JoinNumbers(m_statusList));
  return true;
}

void PatientListWidget::ShowMessage(const QString& title, const QString& text) {
  ShowWorkbenchMessage(title, text, false);
}

void PatientListWidget::slotRowDoubleClicked(const QModelIndex& index) {
  // The case that opens must be the one whose files are being downloaded.
  if (m_downloading) {
    qCInfo(lcWorkbench) << "case list: a download runs; the second open is ignored";
    return;
  }
  const int row = index.row();
  const PatientListData record = m_model->GetCase(row);
  if (!IsValidCaseId(record.caseId)) {
    ShowMessage(Text("Notice", "提示"),
                Text("invalid case id: the case cannot be opened.", "病例号无效，无法打开病例。"));
    return;
  }
  if (!CheckAndStoreCase(record, row)) {
    ShowMessage("Notice", "cannot view 3D data.");
    return;
  }
  if (record.refetchCount > 0) {
    // A failed load leaves no rows of another patient to choose from.
    if (!m_relatedCases->LoadRelatedCases(record.caseAliasId)) return;
    const QRect screen = QApplication::primaryScreen()->geometry();
    m_relatedCases->move((screen.width() - m_relatedCases->width()) / 2,
                         (screen.height() - m_relatedCases->height()) / 2);
    m_relatedCases->exec();
    return;
  }
  onCaseDataDownloadSync(record.caseId);
}

void PatientListWidget::onCaseDataDownloadSync(QString caseId) {
  if (m_downloading) return;
  if (!IsValidCaseId(caseId)) {
    ShowMessage(Text("Notice", "提示"),
                Text("invalid case id: the case cannot be opened.", "病例号无效，无法打开病例。"));
    return;
  }
  // All of it before the start: a case whose files are all up to date ends
  // its sync inside the start and opens from there.
  m_currentCaseId = caseId;
  CurrentCaseStore::GetInstance().SetCaseId(caseId);
  m_downloading = true;
  m_dataSync.SetSyncFileType(0);
  m_dataSync.SetSyncType(2);
  if (!m_dataSync.StartDataSync(caseId, QStringList())) {
    // Refused, or cancelled and said already: no end will come.
    m_downloading = false;
    qCInfo(lcWorkbench) << "case list: the download of a case was not started";
  }
}

void PatientListWidget::Retire() {
  m_retired = true;
  m_queuedLoad.reset();
}

void PatientListWidget::onProgressBarMaxValueSet(int value) {
  m_progressBar->setValue(0);
  m_progressBar->setMaximum(value);
  m_progressBar->show();
}

void PatientListWidget::onProgressBarRefresh() { m_progressBar->setValue(m_progressBar->value() + 1); }

void PatientListWidget::onDataSyncFinished(DataSyncResult& result, const int& syncType, const int& syncFileType) {
  m_downloading = false;
  m_progressBar->hide();
  if (syncType == 1 && syncFileType == 3 && m_newScans) {
    FinishNewScans(result);
  } else if (m_retired) {
    qCInfo(lcWorkbench) << "case list: a sync of a list that was left ended; nothing is opened";
  } else if (result.GetFailCount() != 0) {
    ShowMessage("Error", QString("file synchronization failed: %1").arg(result.GetFailCount()));
  } else if (syncType == 2) {
    emit openCaseByCaseID(m_currentCaseId);
  }
  emit syncEnded();
}

void PatientListWidget::onDataSyncCancel(QString errorMsg) {
  m_downloading = false;
  m_progressBar->hide();
  if (!m_retired) {
    ShowMessage("error", QString("%1").arg(errorMsg));
    ReloadCurrentTab();
  }
  emit syncEnded();
}
