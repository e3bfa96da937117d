// The case list's form: its tab buttons, header cells, page bar, table, side bar and filter menus,
// and the column widths that follow the window's width.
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

// Width shares of the eight columns, out of 1360.
const int kShares[8] = {120, 200, 160, 160, 140, 200, 160, 220};

struct HeaderText {
  const char* english;
  const char* chinese;
};
// The position in this array is the column number, as in kShares. The same numbers are fixed in
// BuildHeaderCells (3, 4, 6) and in the delegates (1, 5, 7), so moving a column means changing all
// of them together.
const HeaderText kHeaderTexts[8] = {{"case ID", "病历号"},       {"patient name", "患者姓名"},
                                    {"dentist", "负责医生"},     {"design center", "设计中心"},
                                    {"submit date", "提交时间"}, {"step", "步数"},
                                    {"case status", "病例状态"}, {"operation", "操作"}};

}  // namespace

// The order of the calls matters. CreateMembers makes the model, delegate and filters, BuildForm
// makes the empty frames, and the builders after it fill those frames. ConnectSignals and
// BuildFilterMenus use the header cells and page buttons, so they come after the steps that create
// them.
PatientListWidget::PatientListWidget(QWidget* parent) : QWidget(parent) {
  CreateMembers();
  BuildForm();
  // BuildForm gives the bar a value of 24, which stays out of sight because the bar starts hidden.
  // A hidden widget takes no room in the layout, so the table sits right below the header cells.
  m_progressBar->hide();
  BuildTabButtons();
  BuildHeaderCells();
  BuildPageBar();
  // The pages are added in the order of the tab ids in BuildTabButtons: 0 my, 1 auxiliary, 2
  // handling, 3 finished. Page index and button id agree only as long as both orders stay the
  // same.
  m_stackedWidget->addWidget(m_myCase);
  m_stackedWidget->addWidget(m_auxiliaryCase);
  m_stackedWidget->addWidget(m_handlingCase);
  m_stackedWidget->addWidget(m_finishedCase);
  BuildTable();
  ConnectSignals();
  BuildSidebar();
  BuildFilterMenus();
  // A column delegate takes precedence over the table's general one, so cells in columns 1 and 2
  // do not reach m_delegate. It has to be changed here if those columns should look different.
  m_tableView->setItemDelegateForColumn(1, new NoElideDelegate(m_tableView));
  m_tableView->setItemDelegateForColumn(2, new NoElideDelegate(m_tableView));
  UpdateColumnWidths();
}

PatientListWidget::~PatientListWidget() = default;

// The widgets get this form as parent, so Qt deletes them with it; some are moved to another
// parent later, when a layout or a widget action takes them in.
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
  // Made without a parent, so the shared pointer and not the Qt object tree decides how long this
  // one lives.
  m_relatedCases = std::make_shared<DlgCaseStageAdjustList>();
}

// Lays out a fixed sidebar on the left and a column on the right that stacks, from top to bottom,
// the tab pages, header cells, progress bar, table, page bar and footer. m_frameButton,
// m_frameHeader and m_framePage stay empty here; BuildTabButtons, BuildHeaderCells and
// BuildPageBar each put their own layout into one of them.
void PatientListWidget::BuildForm() {
  if (objectName().isEmpty()) setObjectName("PatientListWidgetClass");
  resize(1440, 800);
  setMinimumSize(0, 800);
  setWindowTitle(WorkbenchText("patient List", "患者列表"));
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
  // Side margins of 20 px leave 160 of the sidebar's 200 px, which is the maximum width set for
  // the avatar frame and the new-case button.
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
  // Equal stretches on both sides centre the picture: in a 160 px frame the 100 px label has 30 px
  // left and right.
  avatarLayout->addStretch();
  avatarLayout->addWidget(m_imageUser);
  avatarLayout->addStretch();
  topLayout->addWidget(avatarFrame);
  topLayout->addSpacing(12);
  // This text only fills the place until BuildSidebar writes the greeting with the user's name.
  m_txtWelcome = new QLabel(WorkbenchText("welcome", "欢迎"), top);
  m_txtWelcome->setObjectName("txtWelcome");
  m_txtWelcome->setStyleSheet("QLabel{\n\tfont-size:15px;\n\tcolor:black;\n}");
  m_txtWelcome->setAlignment(Qt::AlignCenter);
  topLayout->addWidget(m_txtWelcome);
  topLayout->addSpacing(32);
  m_btnNewCase = new QPushButton(WorkbenchText("new case", "新建病例"), top);
  m_btnNewCase->setObjectName("btnNewCase");
  m_btnNewCase->setMaximumWidth(160);
  // A style sheet's min-width leaves out the border: 158 px plus 1 px on each side makes the 160
  // px of the maximum width above.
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
  // Takes up the spare height, which keeps the tab buttons at the top and the company image at the
  // bottom.
  sideLayout->addStretch();
  m_imageCompany = new QLabel(sidebar);
  m_imageCompany->setObjectName("imageCompany");
  m_imageCompany->setAlignment(Qt::AlignCenter);
  sideLayout->addWidget(m_imageCompany);
  layout->addWidget(sidebar);

  auto* right = new QFrame(this);
  right->setObjectName("frame_4");
  // With the sidebar fixed, this column gets all the remaining width: 1240 px in a window of 1440.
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
  // Equal minimum and maximum heights pin the strip. The selector names the frame by its object
  // name, so the border is not inherited by other frames placed inside it.
  m_frameHeader->setStyleSheet(
      "QFrame#frameHeader{border:1px solid rgb(224, 224, 224);min-height:48px;max-height:48px;"
      "background:rgb(250, 250, 250);}");
  rightLayout->addWidget(m_frameHeader);
  m_progressBar = new QProgressBar(right);
  m_progressBar->setObjectName("progressBar");
  m_progressBar->setMinimumSize(0, 4);
  // 16777215 is Qt's upper limit for a widget size, so the width stays free while the height is
  // held at 4 px.
  m_progressBar->setMaximumSize(16777215, 4);
  m_progressBar->setStyleSheet(
      "QProgressBar{border:none;background:rgb(240, 240, 240);}QProgressBar::chunk{background:rgb(0, 170, 255);}");
  m_progressBar->setValue(24);
  m_progressBar->setTextVisible(false);
  rightLayout->addWidget(m_progressBar);
  m_tableView = new QTableView(right);
  m_tableView->setObjectName("tableView");
  // PatientListDelegate::paint fills a selected cell with its own m_selectionBrush, so a new
  // selection colour has to be set there as well as here.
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
  // The name in icons gives both pictures of a button: tab 0 loads ":/images/btnMyCase_normal.svg"
  // and ":/images/btnMyCase_checked.svg". A new tab therefore needs both files among the
  // resources.
  for (int tab = 0; tab < 4; ++tab) {
    auto* button = new PatientListButton(WorkbenchText(texts[tab].english, texts[tab].chinese),
                                         QString(":/images/%1_normal.svg").arg(icons[tab]),
                                         QString(":/images/%1_checked.svg").arg(icons[tab]), m_frameButton);
    button->setCheckable(true);
    // The loop index becomes the button's id in the group. A QButtonGroup is exclusive by default,
    // so checking one tab unchecks the one before.
    m_tabGroup->addButton(button, tab);
    layout->addWidget(button);
    m_tabButtons << button;
  }
}

// These cells stand in for the table's own header, which BuildTable hides. They are separate
// widgets, so nothing but UpdateColumnWidths ties their widths to the columns below.
void PatientListWidget::BuildHeaderCells() {
  auto* layout = new QHBoxLayout(m_frameHeader);
  layout->setContentsMargins(28, 0, 0, 0);
  layout->setSpacing(0);
  for (int column = 0; column < 8; ++column) {
    const QString text = WorkbenchText(kHeaderTexts[column].english, kHeaderTexts[column].chinese);
    PatientListViewHeader* cell = nullptr;
    // The cells for columns 3, 4 and 6 are also kept in members of their own type, because
    // ConnectSignals needs their particular signals and BuildFilterMenus attaches menus to two of
    // them.
    if (column == 3)
      cell = m_designCenterCell = new ViewHeaderCaseState(text, m_frameHeader);
    else if (column == 4)
      cell = m_submitTimeCell = new ViewHeaderSubmitTime(text, m_frameHeader);
    else if (column == 6)
      cell = m_caseStatusCell = new ViewHeaderCaseState(text, m_frameHeader);
    else
      cell = new PatientListViewHeader(text, m_frameHeader);
    // The cells get fixed widths later; whatever is left of the strip is shared among the seven
    // gaps before columns 1 to 7.
    if (column > 0) layout->addStretch(1);
    layout->addWidget(cell);
    m_headerCells << cell;
  }
}

// The labels and the combo box already exist from CreateMembers, and adding them to this layout
// moves them into m_framePage. Only the two page buttons are created here.
void PatientListWidget::BuildPageBar() {
  m_labCurrentPage->setObjectName("labCurrentPage");
  m_labCurrentPage->setStyleSheet("QLabel#labCurrentPage{font-size:14px}");
  m_labTotalPage->setObjectName("labTotalPage");
  m_labTotalPage->setStyleSheet("QLabel#labTotalPage{font-size:14px}");
  m_btnPrevious = new BorderLineButton(WorkbenchText("previous", "上一页"), m_framePage);
  m_btnPrevious->setObjectName("previous");
  m_btnPrevious->setFixedSize(100, 30);
  m_btnNext = new BorderLineButton(WorkbenchText("next", "下一页"), m_framePage);
  m_btnNext->setObjectName("next");
  m_btnNext->setFixedSize(100, 30);
  m_labPageTo->setObjectName("labPageTo");
  m_labPageTo->setText(WorkbenchText("go to", "跳转到"));
  m_labPageTo->setStyleSheet("QLabel#labPageTo{font-size:14px}");
  m_pageCombo->setObjectName("pageCombo");
  m_pageCombo->setFixedWidth(60);
  m_pageCombo->setView(new QListView(m_pageCombo));
  auto* layout = new QHBoxLayout(m_framePage);
  // The left margin equals the table's padding-left of 32 px in BuildForm; change both together.
  layout->setContentsMargins(32, 0, 32, 0);
  layout->setSpacing(0);
  layout->addWidget(m_labCurrentPage);
  layout->addSpacing(20);
  layout->addWidget(m_labTotalPage);
  // This stretch and the one after the next button split the bar into page counts on the left,
  // paging buttons in the middle and the page choice on the right.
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
    m_model->setHeaderData(column, Qt::Horizontal,
                           WorkbenchText(kHeaderTexts[column].english, kHeaderTexts[column].chinese), Qt::DisplayRole);
  // The header has sections to resize only once a model is set, so this must come before the first
  // UpdateColumnWidths.
  m_tableView->setModel(m_model);
  m_tableView->horizontalHeader()->hide();
  m_tableView->horizontalHeader()->setMinimumSectionSize(32);
  m_tableView->horizontalHeader()->setHighlightSections(false);
  // The last column takes the width the other seven leave over, including the pixels lost to
  // rounding in UpdateColumnWidths.
  m_tableView->horizontalHeader()->setStretchLastSection(true);
  m_tableView->verticalHeader()->hide();
  m_tableView->verticalHeader()->setMinimumSectionSize(48);
  // The rows are 48 px high, which leaves 7 px above and below the delegate's 34 px buttons.
  m_tableView->verticalHeader()->setDefaultSectionSize(48);
  m_tableView->verticalHeader()->setHighlightSections(false);
  // With this policy the table emits customContextMenuRequested, which ConnectSignals passes to
  // onContextMenuClicked, instead of handling a right click itself.
  m_tableView->setContextMenuPolicy(Qt::CustomContextMenu);
  m_tableView->setSelectionBehavior(QAbstractItemView::SelectRows);
  m_tableView->setSelectionMode(QAbstractItemView::SingleSelection);
  m_tableView->setItemDelegate(m_delegate);
  m_tableView->setShowGrid(false);
  // Without tracking, Qt reports mouse moves only while a button is held down, and the delegate's
  // hover look and hand cursor would not appear on a plain move.
  m_tableView->setMouseTracking(true);
  m_tableView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

// Joins the widgets, the delegate and m_dataSync to the slots of this form. Each pointer used here
// must already be set, so a widget created in a later step cannot be connected in this method.
void PatientListWidget::ConnectSignals() {
  for (PatientListButton* button : m_tabButtons)
    connect(button, &QToolButton::clicked, this, &PatientListWidget::ClickCaseClassifyOfpage);
  connect(m_tableView, &QTableView::doubleClicked, this, &PatientListWidget::slotRowDoubleClicked);
  connect(m_tableView, &QTableView::customContextMenuRequested, this, &PatientListWidget::onContextMenuClicked);
  // Confirm comes from the button with key 1 and deny from any other key, whatever labels the two
  // buttons show for the case's status.
  connect(m_delegate, &PatientListCheckDelegate::triggerOnConfirmOperate, this, &PatientListWidget::onConfirmOfStatus);
  connect(m_delegate, &PatientListCheckDelegate::triggerOnDeniedOperate, this, &PatientListWidget::onDeniedOfStatus);
  connect(&m_dataSync, &DataSync::finishDataSync, this, &PatientListWidget::onDataSyncFinished);
  connect(&m_dataSync, &DataSync::cancelDataSync, this, &PatientListWidget::onDataSyncCancel);
  connect(&m_dataSync, &DataSync::refreshProgressBar, this, &PatientListWidget::onProgressBarRefresh);
  connect(&m_dataSync, &DataSync::setProgressBarMaxValue, this, &PatientListWidget::onProgressBarMaxValueSet);
  connect(m_btnPrevious, &QPushButton::clicked, this, &PatientListWidget::prevPage);
  connect(m_btnNext, &QPushButton::clicked, this, &PatientListWidget::nextPage);
  // currentTextChanged also fires when code changes the combo box, not just when the user does.
  // Code that refills the list without wanting a page change has to block the signal.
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
  // Both filters end in the same slot, so a change in either the status or the design-center menu
  // is handled in one place.
  connect(m_caseStateFilter, &CaseStateFilterWidget::triggerOnFilter, this, &PatientListWidget::caseStatusFilterChange);
  connect(m_designerFilter, &CaseStateFilterWidgetFordesignSlect::triggerOnFilter, this,
          &PatientListWidget::caseStatusFilterChange);
  connect(m_btnNewCase, &QPushButton::clicked, this, &PatientListWidget::onOpenCreateCaseWidget);
  connect(m_myCase, &MyCaseWidget::triggerOpenCreateCaseWidget, this, &PatientListWidget::onOpenCreateCaseWidget);
  // Only the three SubTabCaseWidget pages report a change of sub-tab; m_myCase has no such
  // connection here.
  connect(m_auxiliaryCase, &SubTabCaseWidget::triggerOnTabActived, this, &PatientListWidget::onTabActiveChange);
  connect(m_handlingCase, &SubTabCaseWidget::triggerOnTabActived, this, &PatientListWidget::onTabActiveChange);
  connect(m_finishedCase, &SubTabCaseWidget::triggerOnTabActived, this, &PatientListWidget::onTabActiveChange);
  connect(m_relatedCases.get(), &DlgCaseStageAdjustList::stageAdjustTableViewDoubleClickTriggered, this,
          &PatientListWidget::onCaseDataDownloadSync);
}

void PatientListWidget::BuildSidebar() {
  // The user is read once, while the form is being constructed, so the session must hold the
  // user's data before that. A later change of name or picture does not show up through this
  // method.
  const UserInfo user = SessionStore::GetInstance().GetUserInfo();
  m_txtWelcome->setText(QString("Hi Dr. %1").arg(user.userName));
  // The selector is built from the label's object name, which BuildForm has set; without a name
  // the rule would match nothing.
  m_imageUser->setStyleSheet(
      QString("QLabel#%1{width: 100px;\t\t\theight: 100px;\t\t    border-radius: 50px;\t        border:1px solid "
              "lightgray;\t\t    background-color: #F5F5F5;} ")
          .arg(m_imageUser->objectName()));
  m_imageUser->setAlignment(Qt::AlignCenter);
  QPixmap picture;
  // An empty icon address skips the request. Data that cannot be decoded leaves the pixmap null,
  // so both cases end in the built-in picture loaded below.
  if (!user.userIcon.isEmpty()) picture.loadFromData(NetworkRequestFrame::GetInstance()->GetUrlContent(user.userIcon));
  if (picture.isNull()) picture.load(":/images/patientLogo.png");
  // The aspect ratio is ignored, so a 300 x 200 picture is squeezed to 100 x 100. The radius of 50
  // is half that side and agrees with the border-radius in the style sheet above.
  m_imageUser->setPixmap(RoundedPixmap(picture.scaled(100, 100, Qt::IgnoreAspectRatio, Qt::SmoothTransformation), 50));
  m_imageCompany->setPixmap(QIcon(":/images/imageCompany.png").pixmap(146, 25));
}

void PatientListWidget::BuildFilterMenus() {
  m_caseStateFilter->SetMode(false);
  auto* action = new QWidgetAction(this);
  // The action takes ownership of the filter widget, and the menu then shows that widget as its
  // entry. The same steps follow for the design-center filter.
  action->setDefaultWidget(m_caseStateFilter);
  // The style sheet below selects the menu by this name, so the two must stay equal.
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

// Multiplies before dividing, because in whole numbers 120 / 1360 would be 0. At a window width of
// 1440 the first table column gets 1179 * 120 / 1360 = 104 px and its header cell 1154 * 120 /
// 1360 = 101 px, with fractions dropped.
void PatientListWidget::UpdateColumnWidths() {
  const int w = width();
  for (int column = 0; column < 8; ++column) {
    m_headerCells[column]->setFixedWidth((w - 286) * kShares[column] / 1360);
    m_tableView->setColumnWidth(column, (w - 261) * kShares[column] / 1360);
  }
  qDebug() << "table title bar width:" << w - 261;
}

// Keeps the columns in step with the window. Qt holds back the event for the resize() in BuildForm
// until the form is about to be shown, when the header cells exist; the constructor therefore sets
// the first widths itself.
void PatientListWidget::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  UpdateColumnWidths();
}
