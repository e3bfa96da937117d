/*
 * Builds the controls at the top and side of the case list and turns clicks and typed text into
 * signals. A search starts in CaseSearchWidget, on the button or the Enter key, and the tab page
 * around it passes the text on as its own signal. The three pages with sub-tabs share
 * SubTabCaseWidget, which reports a click as page number plus sub-tab index. The two custom
 * buttons paint themselves from the hover, press and check state, with pixmaps, pens and brushes
 * prepared once in their constructors.
 */
#include "cases/CaseListTabs.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>

#include "IniSetting.h"

namespace {

const char kTitleStyle[] = "font-size:18px;color:#242424;";
const char kSubTabStyle[] =
    "QPushButton{border:none;font-size:14px;color:#616161;background:transparent;}"
    "QPushButton:hover,QPushButton:checked{color:#2B6C8E;border-bottom:1px solid rgba(43,108,142,1);}";

// Passing the widget to the layout's constructor installs the layout, so the widget must not have
// one yet and owns it afterwards.
QHBoxLayout* FormLayout(QWidget* widget) {
  auto* layout = new QHBoxLayout(widget);
  layout->setObjectName("mainLayout");
  layout->setSpacing(0);
  layout->setContentsMargins(20, 0, 20, 0);
  return layout;
}

}  // namespace

// The icons are rendered to 20 x 20 pixmaps here, so painting need not render the files again.
PatientListButton::PatientListButton(const QString& text, const QString& normalIcon, const QString& checkedIcon,
                                     QWidget* parent)
    : MolvraButton(parent),
      m_textPen(QColor(0, 0, 0)),
      m_normalIcon(QIcon(normalIcon).pixmap(20, 20)),
      m_checkedIcon(QIcon(checkedIcon).pixmap(20, 20)),
      m_hoverBrush(QColor(255, 255, 255, 18)),
      m_activeBrush(QColor(66, 114, 139)) {
  m_font.setPixelSize(15);
  setText(text);
  setFixedSize(160, 38);
}

// Draws the whole button without calling the base class, so a look set by style sheet would not
// show.
void PatientListButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath outline;
  outline.addRoundedRect(rect(), 4, 4);
  // Pressed counts as active, so the button takes its checked look while the mouse is still down;
  // active also wins over hover.
  const bool active = isChecked() || IsPressed();
  if (active)
    painter.fillPath(outline, m_activeBrush);
  else if (IsHovered())
    painter.fillPath(outline, m_hoverBrush);
  // The icon spans x 8 to 28 and is centred in the 38-pixel height with 9 pixels above and below.
  // The text starts at 40, which leaves it 120 of the 160 pixels.
  painter.drawPixmap(8, 9, 20, 20, active ? m_checkedIcon : m_normalIcon);
  painter.setPen(m_textPen);
  painter.setFont(m_font);
  painter.drawText(QRect(40, 0, width() - 40, height()), Qt::AlignLeft | Qt::AlignVCenter, text());
}

PatientListAddCaseButton::PatientListAddCaseButton(QWidget* parent)
    : MolvraButton(parent),
      m_normal(QIcon(":/images/btnAddCase_normal.svg").pixmap(15, 15)),
      m_hover(QIcon(":images/btnAddCase_hover.svg").pixmap(15, 15)),
      m_pressed(QIcon(":/images/btnAddCase_press.svg").pixmap(15, 15)),
      m_normalPen(QColor(65, 134, 170)),
      m_hoverPen(QColor(38, 113, 152)),
      m_pressedPen(QColor(26, 91, 125)) {
  m_font.setPixelSize(14);
  const int language = IniSetting::GetLanguage();
  // Language -1 means unset and counts as Chinese, like 0.
  setText(language != -1 && language != 0 ? QString("new case") : QString::fromUtf8("添加病例"));
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
  setFixedSize(100, 20);
}

// Pressed is tested before hovered, as the mouse is normally over the button while it is held
// down. Icon and pen use the same order, so they change together.
void PatientListAddCaseButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setFont(m_font);
  const QPixmap& icon = IsPressed() ? m_pressed : IsHovered() ? m_hover : m_normal;
  painter.setPen(IsPressed() ? m_pressedPen : IsHovered() ? m_hoverPen : m_normalPen);
  painter.drawPixmap(2, 2, 15, 15, icon);
  painter.drawText(QRect(24, 0, width() - 24, height()), Qt::AlignLeft | Qt::AlignVCenter, text());
}

CaseSearchWidget::CaseSearchWidget(QWidget* parent)
    : QWidget(parent), m_lineEdit(new QLineEdit(this)), m_btnSearch(new QPushButton(this)) {
  setObjectName("CaseSearchWidgetClass");
  // A QWidget subclass does not paint a style sheet background without this attribute. The
  // selector names the object, so the white box does not spread to the children.
  setAttribute(Qt::WA_StyledBackground);
  setFixedSize(320, 32);
  setStyleSheet("QWidget#CaseSearchWidgetClass{background:#FFFFFF;border-radius:4px;}");
  auto* layout = new QHBoxLayout(this);
  layout->setObjectName("horizontalLayout");
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  m_lineEdit->setObjectName("lineEdit");
  m_lineEdit->setPlaceholderText(QString::fromUtf8("患者姓名或病例号"));
  m_lineEdit->setStyleSheet(
      "QLineEdit{border:none;font-size:14px;color:#616161;padding-left:12px;padding-top:6px;"
      "padding-bottom:6px;background:transparent;}");
  m_btnSearch->setObjectName("btnSearch");
  m_btnSearch->setMinimumSize(24, 24);
  m_btnSearch->setStyleSheet("QPushButton{border:none;image:url(:/images/btnSearch.svg);}");
  layout->addWidget(m_lineEdit);
  layout->addSpacing(9);
  layout->addWidget(m_btnSearch);
  // Button and Enter key share one slot, so both send the same signal. Typing alone sends nothing.
  connect(m_btnSearch, &QPushButton::clicked, this, &CaseSearchWidget::onSearchButtonClick);
  connect(m_lineEdit, &QLineEdit::returnPressed, this, &CaseSearchWidget::onSearchButtonClick);
}

void CaseSearchWidget::SetText(const QString& text) { m_lineEdit->setText(text); }
QString CaseSearchWidget::GetText() const { return m_lineEdit->text(); }
// The text goes out untrimmed, and an empty field is sent too, so a listener must handle an empty
// search.
void CaseSearchWidget::onSearchButtonClick() { emit searchInputChanged(m_lineEdit->text()); }

// Has no sub-tabs, so it stands apart from SubTabCaseWidget and reports no page number.
MyCaseWidget::MyCaseWidget(QWidget* parent)
    : QWidget(parent), m_search(new CaseSearchWidget(this)), m_addCase(new PatientListAddCaseButton(this)) {
  setObjectName("MyCaseWidgetClass");
  setAttribute(Qt::WA_StyledBackground);
  resize(133, 75);
  setStyleSheet("QWidget#MyCaseWidgetClass{background:#F5F5F5;}");
  QHBoxLayout* layout = FormLayout(this);
  auto* title = new QLabel(QString::fromUtf8("我的病例"), this);
  title->setObjectName("txtTitle");
  title->setStyleSheet(kTitleStyle);
  layout->addWidget(title);
  layout->addSpacing(20);
  layout->addWidget(m_addCase);
  layout->addStretch();
  layout->addWidget(m_search);
  // Signal connected to signal: the text passes through unchanged, and the owner need not know the
  // inner search box.
  connect(m_search, &CaseSearchWidget::searchInputChanged, this, &MyCaseWidget::triggerOnSearchInput);
  connect(m_addCase, &QToolButton::clicked, this, &MyCaseWidget::triggerOpenCreateCaseWidget);
}

// The two lists run in parallel: entry i of each gives the object name and caption of button i.
// They must be equally long and hold at least one entry, because button 0 is checked at the end.
SubTabCaseWidget::SubTabCaseWidget(int page, const QString& objectName, const QString& title, const QString& titleName,
                                   const QStringList& buttonNames, const QStringList& buttonTexts, QWidget* parent)
    : QWidget(parent), m_page(page), m_search(new CaseSearchWidget(this)), m_group(new QButtonGroup(this)) {
  setObjectName(objectName);
  setAttribute(Qt::WA_StyledBackground);
  // The object name is also the style selector, so it has to be a valid identifier for a style
  // sheet.
  setStyleSheet(QString("QWidget#%1{background:#F5F5F5;}").arg(objectName));
  QHBoxLayout* layout = FormLayout(this);
  auto* label = new QLabel(title, this);
  label->setObjectName(titleName);
  label->setStyleSheet(kTitleStyle);
  layout->addWidget(label);
  layout->addSpacing(20);
  m_group->setExclusive(true);
  for (int i = 0; i < buttonNames.size(); ++i) {
    if (i > 0) layout->addSpacing(16);
    auto* button = new QPushButton(buttonTexts[i], this);
    button->setObjectName(buttonNames[i]);
    button->setCheckable(true);
    button->setStyleSheet(kSubTabStyle);
    // The position becomes the group id, which is the index that onTabBarClicked emits and
    // SetActiveTab expects.
    m_group->addButton(button, i);
    layout->addWidget(button);
    connect(button, &QPushButton::clicked, this, &SubTabCaseWidget::onTabBarClicked);
  }
  // Checking in code does not raise clicked, so no tab signal goes out during construction.
  m_group->button(0)->setChecked(true);
  layout->addStretch();
  layout->addWidget(m_search);
  connect(m_search, &CaseSearchWidget::searchInputChanged, this, &SubTabCaseWidget::triggerOnSearchInput);
}

void SubTabCaseWidget::onTabBarClicked(bool) {
  // The exclusive group has already moved the check mark when clicked arrives, so the checked id
  // is the new tab. A click on the current tab is reported again.
  const int id = m_group->checkedId();
  const int last = m_group->buttons().size() - 1;
  // Ids outside 1 to last become 0. With three buttons last is 2, so 2 stays 2 while -1 gives 0.
  emit triggerOnTabActived(m_page, id >= 1 && id <= last ? id : 0);
}

// Falls back to the first tab for an index out of range and emits no triggerOnTabActived, so the
// caller has to refresh the list itself.
void SubTabCaseWidget::SetActiveTab(int index) {
  const int last = m_group->buttons().size() - 1;
  m_group->button(index >= 1 && index <= last ? index : 0)->setChecked(true);
}

// Page 1, with sub-tab indexes 0 for all, 1 for to be reviewed and 2 for to be designed.
AuxiliaryCaseWidget::AuxiliaryCaseWidget(QWidget* parent)
    : SubTabCaseWidget(1, "AuxiliaryCaseWidgetClass", QString::fromUtf8("辅助病例"), "label",
                       {"btnAll", "btnToBeReviewed", "btnToBeDesigned"},
                       {QString::fromUtf8("全部"), QString::fromUtf8("待审核"), QString::fromUtf8("待设计")}, parent) {
  resize(589, 103);
}

// Page 2; index 0 is my cases and 1 auxiliary cases, the same order as on page 3.
HandlingCaseWidget::HandlingCaseWidget(QWidget* parent)
    : SubTabCaseWidget(2, "HandlingCaseWidgetClass", QString::fromUtf8("处理病例"), "txtTitle",
                       {"btnMyCase", "btnAuxiliaryCase"},
                       {QString::fromUtf8("我的病例"), QString::fromUtf8("辅助病例")}, parent) {
  resize(598, 78);
}

// Page 3. It reuses the button object names of page 2, so a lookup by name should start from the
// page itself.
FinishedCaseWidget::FinishedCaseWidget(QWidget* parent)
    : SubTabCaseWidget(3, "FinishedCaseWidgetClass", QString::fromUtf8("完成病例"), "txtTitle",
                       {"btnMyCase", "btnAuxiliaryCase"},
                       {QString::fromUtf8("我的病例"), QString::fromUtf8("辅助病例")}, parent) {
  resize(750, 76);
}
