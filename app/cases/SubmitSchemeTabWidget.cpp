/*
 * Builds one tab of the submission form and reads its contents back. The constructor creates the
 * fields with translated texts, then may replace those texts according to the language settings.
 * SetSchemeList offers the local plans for choice, and GetSchemeInfo copies the selected name and
 * both notes into the caller's record. Nothing is checked or sent here.
 */
#include "cases/SubmitSchemeTabWidget.h"

#include <QLabel>
#include <QListView>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "IniSetting.h"
#include "LangaugeManager.h"
#include "widgets/StyledControls.h"

namespace {

const char kLabelStyle[] = "font-size:13px;color:#516570;";
const char kInputStyle[] =
    "QPlainTextEdit{font-size:14px;color:#2A3843;border:1px solid #C4C4C4;border-radius:4px;background:#FFFFFF;}";

// Picks by the stored language setting: 1 gives the English text, other values the Chinese one.
QString Pair(const char* english, const char* chinese) {
  return IniSetting::GetLanguage() == 1 ? QString::fromUtf8(english) : QString::fromUtf8(chinese);
}

QLabel* Label(const QString& objectName, const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(objectName);
  label->setStyleSheet(kLabelStyle);
  return label;
}

QPlainTextEdit* Input(const QString& objectName, QWidget* parent) {
  auto* input = new QPlainTextEdit(parent);
  input->setObjectName(objectName);
  input->setStyleSheet(kInputStyle);
  return input;
}

}  // namespace

SubmitSchemeTabWidget::SubmitSchemeTabWidget(QWidget* parent) : QWidget(parent) {
  // The form must be built first, since ApplyLanguageTexts writes to the labels and the input
  // created there.
  BuildForm();
  ApplyLanguageTexts();
}

void SubmitSchemeTabWidget::BuildForm() {
  setObjectName("SubmitSchemeTabWidgetClass");
  setWindowTitle(tr("SubmitSchemeTabWidget"));
  resize(362, 289);
  setAttribute(Qt::WA_StyledBackground);
  setStyleSheet("#SubmitSchemeTabWidgetClass{background:#FFFFFF;}");

  auto* layout = new QVBoxLayout(this);
  layout->setObjectName("mainLayout");
  layout->setSpacing(0);
  layout->setContentsMargins(16, 16, 16, 16);
  m_txtDesignScheme = Label("txtDesignScheme", tr("Design Scheme"), this);
  m_txtRemarks = Label("txtRemarks", tr("Remarks"), this);
  m_txtOtherNotes = Label("txtOtherNotes", tr("Other Clinical Practice Notes"), this);
  m_inputRemarks = Input("inputRemarks", this);
  m_inputOtherNotes = Input("inputOtherNotes", this);
  m_inputOtherNotes->setPlaceholderText(tr("Please Enter Other Clinical Practice Notes"));
  m_schemeChoice = new BorderWhiteComboBox(this);
  m_schemeChoice->setObjectName("schemeChoice");
  m_schemeChoice->setFixedWidth(210);

  layout->addWidget(m_txtDesignScheme);
  // The layout's own spacing is 0, so the gaps are set one by one: 12 between a label and its
  // field, 20 between groups.
  layout->addSpacing(12);
  layout->addWidget(m_schemeChoice);
  layout->addSpacing(20);
  layout->addWidget(m_txtRemarks);
  layout->addSpacing(12);
  layout->addWidget(m_inputRemarks);
  layout->addSpacing(20);
  layout->addWidget(m_txtOtherNotes);
  layout->addSpacing(12);
  layout->addWidget(m_inputOtherNotes);
}

// The translator holds no English for this form, so the pairs replace its
// texts while the Chinese translator is installed.
void SubmitSchemeTabWidget::ApplyLanguageTexts() {
  // Two settings work together here. LangaugeManager decides whether the texts are replaced at
  // all, and IniSetting, through Pair, decides which half of each pair is shown. With a value
  // other than 0 the tr() texts from BuildForm stay.
  if (LangaugeManager::GetInstance().GetLanguage() != 0) return;
  m_txtDesignScheme->setText(Pair("design plan", "设计方案"));
  m_txtRemarks->setText(Pair("plan description", "方案说明"));
  m_txtOtherNotes->setText(Pair("other clinical notes", "其他临床实践说明"));
  m_inputOtherNotes->setPlaceholderText(Pair("please enter other clinical notes", "请输入其他临床实践说明"));
}

// Entries from an earlier call are kept, so calling this twice with the same names lists them
// twice.
void SubmitSchemeTabWidget::SetSchemeList(const QStringList& names, int index) {
  m_schemeChoice->setView(new QListView(m_schemeChoice));
  for (const QString& name : names) m_schemeChoice->addItem(name);
  // The index counts within the new names, so it is shifted past older entries. With 3 old
  // entries, 4 new names and index 1, the count is 7 and entry 7 - 4 + 1 = 4 is selected, the
  // second new one. An index outside the list leaves the selection as it is.
  if (index >= 0 && index < names.size())
    m_schemeChoice->setCurrentIndex(m_schemeChoice->count() - names.size() + index);
}

void SubmitSchemeTabWidget::GetSchemeInfo(SubmitSchemeInfo& info) const {
  // With no plan in the list the current text is empty, and so is the name handed back; the caller
  // has to allow for that.
  info.schemeName = m_schemeChoice->currentText();
  info.message = m_inputRemarks->toPlainText();
  info.tpMemo = m_inputOtherNotes->toPlainText();
}
