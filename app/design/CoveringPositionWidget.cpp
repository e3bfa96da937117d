/*
 * Builds a side panel with two read-only number fields and keeps them current by observing the
 * alignment-parameter block. A notification reaches Update, which unpacks two doubles and passes
 * them to SetOverbiteOverjet to be formatted. The foot buttons do not act on the block; they only
 * emit signals that carry this panel's identifier. Registration in the constructor is matched by
 * removal in the destructor.
 */
#include "design/CoveringPositionWidget.h"

#include <QCoreApplication>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/AbstractFunctionBlock.h"
#include "core/FunctionBlockManager.h"

#include "design/DesignPanelParts.h"

namespace {

// The context ends in "Class", unlike the class name, so plain tr() would look the texts up in a
// different context.
QString Tr(const char* text) { return QCoreApplication::translate("CoveringPositionWidgetClass", text); }

// Looked up on each call and not stored, so both the constructor and the destructor check the
// result for null.
Subject* ParameterBlock() { return FunctionBlockManager::GetInstance()->GetFunctionBlock(FB_ALIGN_PARAMETER); }

}  // namespace

using design_panel::Label;
using design_panel::Line;

CoveringPositionWidget::CoveringPositionWidget(QWidget* parent) : QWidget(parent) {
  setObjectName("CoveringPositionWidgetClass");
  resize(204, 367);
  // The rules select by object name, so these names must match the ones given below letter for
  // letter, odd spellings included. A label renamed in one place only would lose its paler colour.
  setStyleSheet(
      "QWidget#CoveringPositionWidgetClass{background-color:#343F48;border-top-left-radius:10px;"
      "border-bottom-left-radius:10px;}"
      "QLabel{color:#FFFFFF;font-size:13px;}"
      "QLabel#labSetPositionTitle{font-size:15px;font-weight:500;}"
      "QLabel#labSetPositionIntro{color:rgba(255, 255, 255, 0.67);}"
      "QLabel#labOverbiiteToothNum,QLabel#labCoverageToothNum{color:rgba(255, 255, 255, 0.67);}"
      "QLineEdit{border:1px solid rgba(255, 255, 255, 0.17);border-radius:4px;"
      "background-color:rgba(255, 255, 255, 0.03);color:#FFFFFF;font-size:13px;padding:0px 6px;}"
      "QPushButton#btnComplete{background-color:#4186AA;border:none;border-radius:4px;color:#FFFFFF;"
      "font-size:13px;min-height:30px;}");
  QVBoxLayout* layout = design_panel::Column(this);
  const auto label = design_panel::Label;
  layout->addWidget(label("labSetPositionTitle", Tr("覆颌覆盖定位")));
  layout->addWidget(Line());
  QLabel* intro = label("labSetPositionIntro", Tr("请在模型上调整前牙（11，12，31，41）的高度及矢状向位置"));
  intro->setWordWrap(true);
  layout->addWidget(intro);
  auto* grid = new QGridLayout;
  grid->setSpacing(8);
  // The user cannot type here; the text comes only from SetOverbiteOverjet. The edit starts
  // without a parent and gets one once its grid joins the panel's layout.
  auto field = [](const char* name) {
    auto* edit = new QLineEdit;
    edit->setObjectName(name);
    edit->setReadOnly(true);
    edit->setMaximumSize(76, 30);
    edit->setMinimumHeight(30);
    return edit;
  };
  m_overbite = field("txtOverbite");
  m_coverage = field("txtCoverage");
  grid->addWidget(label("labOverbite", Tr("前牙覆颌")), 0, 0);
  grid->addWidget(m_overbite, 0, 1);
  grid->addWidget(label("labOverbiiteToothNum", Tr("(11,31)")), 0, 2);
  grid->addWidget(label("labCoverage", Tr("前牙覆盖")), 1, 0);
  grid->addWidget(m_coverage, 1, 1);
  grid->addWidget(label("labCoverageToothNum", Tr("(11,31)")), 1, 2);
  layout->addLayout(grid);
  layout->addStretch();
  layout->addWidget(Line());
  const design_panel::FootButtons foot = design_panel::AddFootButtons(layout, Tr("取消"), Tr("完成"));
  QPushButton* cancel = foot.cancel;
  QPushButton* complete = foot.complete;
  setAttribute(Qt::WA_StyledBackground);
  adjustSize();
  // The button is hidden after the panel was sized, and its connection below is made all the same.
  cancel->hide();
  connect(cancel, &QPushButton::clicked, this, &CoveringPositionWidget::onCancelButtonClick);
  // The clicked signal cannot say which panel it came from, so the lambda adds the identifier.
  // Unlike cancelling, completing does not hide the panel here.
  connect(complete, &QPushButton::clicked, this, [this] { emit triggerOnCompleteSetting(SET_POSITION_WIDGET); });
  if (Subject* block = ParameterBlock()) block->AddObserver(this);
}

CoveringPositionWidget::~CoveringPositionWidget() {
  // The block outlives the panel, so it must not call a destroyed observer.
  if (Subject* block = ParameterBlock()) block->RemoveObserver(this);
}

void CoveringPositionWidget::SetOverbiteOverjet(double overjet, double overbite) {
  // Two decimals are always shown, so 3.5 reads "3.50". The overjet goes into the coverage field.
  m_coverage->setText(QString::number(overjet, 'f', 2));
  m_overbite->setText(QString::number(overbite, 'f', 2));
}

void CoveringPositionWidget::Update(const SubjectContent& content, void* payload) {
  // Other messages may carry another payload, so the kind is checked before the untyped pointer is
  // read as doubles.
  if (content != SC_OVERBITE_OVERJET || !payload) return;
  const double* values = static_cast<const double*>(payload);
  // The payload must hold at least two doubles, overjet first. For example, {3.5, 2} puts "3.50"
  // in m_coverage and "2.00" in m_overbite.
  SetOverbiteOverjet(values[0], values[1]);
}

void CoveringPositionWidget::onCancelButtonClick() {
  // The panel is already hidden when listeners of the signal run.
  hide();
  emit triggerOnCancelSetting(SET_POSITION_WIDGET);
}
