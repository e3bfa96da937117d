/*
 * Lays out four image buttons in a translucent strip and turns each press into a signal, leaving
 * the work to whoever is connected. Management and export emit at once. Communication and import
 * first pass through HoldOff, which disables the pressed button and enables it again by timer, so
 * repeated presses do not ask for the same window twice in a row.
 */
#include "cases/SchemeToolWidget.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTimer>

namespace {

const int kHoldOffMs = 2000;

// The name serves as object name, style selector and image name at once: "SchemeExport" gives
// QPushButton#SchemeExport and :/images/SchemeExport.png. Renaming a button therefore needs an
// image resource of the new name.
QPushButton* ToolButton(QWidget* parent, const char* name) {
  auto* button = new QPushButton(parent);
  button->setObjectName(name);
  button->setFixedSize(40, 36);
  button->setStyleSheet(QString("QPushButton#%1{\n\tmin-width: 40px;\n\tmin-height: 36px;\n\timage: "
                                "url(:/images/%1.png);\n\tborder:none;\n}\n\nQPushButton#%1:hover{\n\t"
                                "background-color: rgb(255, 255, 255);\n}")
                            .arg(name));
  return button;
}

// The button rests until the window it opened had time to come up.
void HoldOff(QObject* owner, QPushButton* button) {
  button->setEnabled(false);
  // A coarse timer may fire up to 5 % early; the rest is a promise to the user.
  QTimer::singleShot(kHoldOffMs, Qt::PreciseTimer, owner, [button] { button->setEnabled(true); });
}

}  // namespace

SchemeToolWidget::SchemeToolWidget(QWidget* parent) : QWidget(parent) {
  setObjectName("SchemeToolWidget");
  resize(256, 60);
  setWindowTitle(tr("Form"));
  setAttribute(Qt::WA_StyledBackground);
  setStyleSheet(
      "QWidget#SchemeToolWidget{background-color: rgba(255, 255, 255, 0.51); border: 1px solid rgba(255, 255, 255, "
      "0.51); border-radius: 8px;}");
  auto* layout = new QHBoxLayout(this);
  layout->setObjectName("layout");
  layout->setSpacing(8);
  // With 12 above and below, the 36 pixel buttons fill the strip's height of 60 exactly.
  layout->setContentsMargins(12, 12, 12, 12);
  QPushButton* management = ToolButton(this, "SchemeManagement");
  QPushButton* exportButton = ToolButton(this, "SchemeExport");
  m_communication = ToolButton(this, "SchemeCommunication");
  m_import = ToolButton(this, "SchemeImport");
  m_import->setFlat(true);
  for (QPushButton* button : {management, exportButton, m_communication, m_import}) layout->addWidget(button);
  connect(management, &QPushButton::clicked, this, &SchemeToolWidget::ClickSchemeManagement);
  connect(exportButton, &QPushButton::clicked, this, &SchemeToolWidget::ClickSchemeExport);
  connect(m_communication, &QPushButton::clicked, this, &SchemeToolWidget::ClickSchemeCommunication);
  connect(m_import, &QPushButton::clicked, this, &SchemeToolWidget::ClickSchemeImport);
}

void SchemeToolWidget::ClickSchemeManagement() { emit ShowSchemeManagementWidget(); }
void SchemeToolWidget::ClickSchemeExport() { emit triggerOnSchemeExprot(); }

void SchemeToolWidget::ClickSchemeCommunication() {
  // The button is disabled before the signal goes out, so it already rests while directly
  // connected slots run. The 2 seconds count from the press, not from the window's appearance.
  HoldOff(this, m_communication);
  emit ShowSchemeRemoteListWidget();
}

void SchemeToolWidget::ClickSchemeImport() {
  HoldOff(this, m_import);
  emit ShowSubmitSchemeWidget();
}
