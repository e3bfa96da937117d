// One language at a time: the road of a case walked in English and in
// Chinese, and on every window, dialog, panel and popup of it every shown
// widget read: its text, placeholder, tool tip, window title, the texts of
// its items and what it paints by hand. The English program shows no Chinese character outside the texts
// that are given in Chinese only; the Chinese program shows no English words
// where a Chinese text is given. Each finding names the widget's object path.
// The windows of each step go to test-output/language/<en|zh>/.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QSignalSpy>
#include <QTabBar>
#include <QTest>
#include <QTextDocumentFragment>
#include <QTextEdit>

#include <cmath>
#include <functional>
#include <vector>

#include "MainWindow.h"
#include "MainWindowFramelessWindow.h"
#include "cases/CaseListTabs.h"
#include "cases/CasesPanelHost.h"
#include "cases/PatientListWidget.h"
#include "cases/SchemeExportSTLDialog.h"
#include "cases/SchemeExportVideoDialog.h"
#include "cases/SchemeManagementDialog.h"
#include "cases/SchemeSelectionDialog.h"
#include "cases/SchemeToolWidget.h"
#include "cases/SubmitSchemeFramelessWidget.h"
#include "core/FunctionBlockManager.h"
#include "design/AttachmentWidget.h"
#include "design/DesignPanelHost.h"
#include "design/NewAiAlignWidget.h"
#include "design/TreatmentPlayBarWidget.h"
#include "design/TreatmentPlayWidget.h"
#include "net/LoginFramelessWidget.h"
#include "net/MainPageDialog.h"
#include "plan/TreatmentPlanFB.h"
#include "wizard/MoveToothWidget.h"
#include "wizard/WizardPanelHost.h"
#include "tests/road_fixture.h"
#include "tests/support/TestOutput.h"

namespace {

// A text a Part gives in one language only, and where it says so.
struct OneLanguageText {
  // Compared with a text whose runs of white space were already reduced to single spaces, so a row
  // must be written that way too: a line break inside a form text becomes one space here.
  const char* text;
  // Not read by the code. It records the ground for each exception, so that a row can be judged
  // again when the widget changes.
  const char* why;
};

// Texts given in Chinese only: the English program shows them as written.
// "%1" stands for any text.
const OneLanguageText kChineseOnly[] = {
    {"language语言:", "the login page's language label is one text in both languages"},
    {"中文", "the login page's language choice names Chinese in Chinese"},
    {"我的病例", "the case list tab pages' form texts are shown as written in both languages"},
    {"辅助病例", "the case list tab pages' form texts are shown as written in both languages"},
    {"处理病例", "the case list tab pages' form texts are shown as written in both languages"},
    {"完成病例", "the case list tab pages' form texts are shown as written in both languages"},
    {"全部", "the case list tab pages' form texts are shown as written in both languages"},
    {"待审核", "the case list tab pages' form texts are shown as written in both languages"},
    {"待设计", "the case list tab pages' form texts are shown as written in both languages"},
    {"患者姓名或病例号", "the case list tab pages' search hint is shown as written in both languages"},
    {"一键拟合", "the orientation step's fitting hint is shown as written in both languages"},
    {"鼠标左键点击牙齿颌平面处的中线位置，模型自动纠正完成正定。通过平移/旋转调整轴，微调模型坐标位置。",
     "the orientation step's fitting hint is shown as written in both languages"},
    {"方案管理", "the plan list's title is shown as written in both languages"},
    {"V型远移", "the automatic plan type choice has the same texts in both languages"},
    {"非V型远移", "the automatic plan type choice has the same texts in both languages"},
    {"蛙跳拔牙", "the automatic plan type choice has the same texts in both languages"},
    {"M型拔牙", "the automatic plan type choice has the same texts in both languages"},
    {"默认算法", "the automatic plan type choice has the same texts in both languages"},
    {"选择导出类型", "the export type choice shows its Chinese texts in both languages"},
    {"导出为 方案视频", "the export type choice shows its Chinese texts in both languages"},
    {"导出为 STL数据", "the export type choice shows its Chinese texts in both languages"},
    {"导出为STL数据", "the print-model export dialog's form texts are given in Chinese only"},
    {"数据导出路径", "the print-model export dialog's form texts are given in Chinese only"},
    {"编号位置", "the print-model export dialog's form texts are given in Chinese only"},
    {"上下模型共用一个编号，默认”病例编号“+”U/ L“+”步数“，点击图标后再点击上下颌设定编号 位置。",
     "the print-model export dialog's form texts are given in Chinese only"},
    {"编号标识", "the print-model export dialog's form texts are given in Chinese only"},
    {"患者编号：", "the print-model export dialog's form texts are given in Chinese only"},
    {"自定义导出步骤（不选默认全部导出）", "the print-model export dialog's form texts are given in Chinese only"},
    {"牙模步数标识", "the print-model export dialog's form texts are given in Chinese only"},
    {"实心模型", "the print-model export dialog's form texts are given in Chinese only"},
    {"空心模型", "the print-model export dialog's form texts are given in Chinese only"},
    {"保持咬合关系", "the print-model export dialog's form texts are given in Chinese only"},
    {"无倒凹", "the print-model export dialog's form texts are given in Chinese only"},
    {"选择", "the two export dialogs' form texts are given in Chinese only"},
    {"取消", "the two export dialogs' form texts are given in Chinese only"},
    {"确认", "the two export dialogs' form texts are given in Chinese only"},
    {"导出为方案视频", "the video export dialog's form texts are given in Chinese only"},
    {"视频输出路径", "the video export dialog's form texts are given in Chinese only"},
    {"视角", "the video export dialog's form texts are given in Chinese only"},
    {"显示", "the video export dialog's form texts are given in Chinese only"},
    {"附件", "the video export dialog's form texts are given in Chinese only"},
    {"邻面去釉", "the video export dialog's form texts are given in Chinese only"},
    {"叠加", "the video export dialog's form texts are given in Chinese only"},
    {"咬合接触", "the video export dialog's form texts are given in Chinese only"},
    {"牙位", "the video export dialog's form texts are given in Chinese only"},
    {"步骤", "the video export dialog's form texts are given in Chinese only"},
    {"速度", "the video export dialog's form texts are given in Chinese only"},
    {"慢速", "the video export dialog's form texts are given in Chinese only"},
    {"中速", "the video export dialog's form texts are given in Chinese only"},
    {"快速", "the video export dialog's form texts are given in Chinese only"},
    {"AI 初排", "the AI align panel's three captions are shown as written in both languages"},
    {"牙弓参数", "the AI align panel's three captions are shown as written in both languages"},
    {"间隙/去釉", "the AI align panel's three captions are shown as written in both languages"},
    {"预留间隙", "the AI align gap choice's two captions are shown as written in both languages"},
    {"关闭间隙", "the AI align gap choice's two captions are shown as written in both languages"},
};

// Texts given in English only, or the same in both languages: the Chinese
// program shows them as written.
const OneLanguageText kEnglishOnly[] = {
    {"English", "the login page's language choice names English in English"},
    {"hi Dr. %1", "the home page's greeting is given in English only"},
    {"Hi Dr. %1", "the case list's greeting is the same in both languages"},
    {"DataSyncProgressDialog", "the busy dialog's window title is shown as written in both languages"},
    {"Loading", "the busy dialog's text is shown as written in both languages"},
    {"bolton", "the Bolton tool and window are named the same in both languages"},
    {"FACC", "the FACC tool is named the same in both languages"},
    {"mm", "the tables' unit of length is the same in both languages"},
    {"Dialog", "the plan list's window title is shown as written in both languages"},
    {"Close Tab", "Qt's own tool tip of the plan tabs' close buttons: no text of the program"},
};

// A row without "%1" must equal the whole text. A row with it is cut at "%1" and turned into a
// pattern: "hi Dr. %1" matches "hi Dr. Li", but not "hi Dr." alone, since the space before the
// "%1" is part of the row.
bool Matches(const char* row, const QString& text) {
  const QString pattern = QString::fromUtf8(row);
  if (!pattern.contains("%1")) return pattern == text;
  QStringList parts = pattern.split("%1");
  // Without escaping, the dot in "Dr." would stand for any character and the row would excuse more
  // than it says.
  for (QString& part : parts) part = QRegularExpression::escape(part);
  // The anchors make the row cover the whole text, so a listed phrase does not excuse a longer
  // text that merely contains it.
  return QRegularExpression("^" + parts.join(".*") + "$").match(text).hasMatch();
}

// Takes the table by reference to an array, so its length is deduced and a row can be added
// without changing a count.
template <std::size_t N>
bool Listed(const OneLanguageText (&table)[N], const QString& text) {
  for (const OneLanguageText& row : table)
    if (Matches(row.text, text)) return true;
  return false;
}

// Han characters, CJK punctuation and the full-width forms.
bool HasChinese(const QString& text) {
  // Looks at UTF-16 units one at a time. One hit is enough, so a mixed text such as "language语言:"
  // counts as Chinese. A full-width colon alone counts too, because it lies in the last of the
  // three ranges.
  for (const QChar c : text) {
    const ushort u = c.unicode();
    if ((u >= 0x2E80 && u <= 0x9FFF) || (u >= 0xF900 && u <= 0xFAFF) || (u >= 0xFF00 && u <= 0xFFEF)) return true;
  }
  return false;
}

// Two Latin letters in a row make a word. Single letters such as those in "U/L" do not count,
// while a unit such as "mm" does and therefore needs its row in the English table.
bool HasEnglishWord(const QString& text) { return QRegularExpression("[A-Za-z]{2,}").match(text).hasMatch(); }

// Climbs from the object to its outermost parent and puts each name in front, so the path reads
// from the outside in. An object without a name is given by its class, which keeps unnamed widgets
// traceable in a finding.
QString PathOf(const QObject* object) {
  QStringList parts;
  for (; object; object = object->parent())
    parts.prepend(object->objectName().isEmpty() ? object->metaObject()->className() : object->objectName());
  return parts.join('/');
}

// One text as read from a widget: the widget's path followed by the kind of text in brackets, and
// the text with any rich-text markup removed.
struct ShownText {
  QString where;
  QString text;
};

// Markup has to go before a text is judged: tag and style names such as "span" or "color" would
// otherwise count as English words in the Chinese program.
QString Plain(const QString& text) {
  return Qt::mightBeRichText(text) ? QTextDocumentFragment::fromHtml(text).toPlainText() : text;
}

// A paint device that keeps the texts painted on it and draws nothing, so
// that the texts a widget paints by hand are read too. Runs of one line
// (QPainter hands a text over in pieces of one script each) are joined.
class PaintedTexts : public QPaintDevice {
 public:
  // The whole reading happens in the constructor. The empty render flags leave out the child
  // widgets, which Read() visits by itself, so a child's text is not reported under its parent's
  // path. The size must be stored first, because metric() is asked for it during the render.
  explicit PaintedTexts(QWidget* widget) : m_size(widget->size()) {
    widget->render(this, QPoint(), QRegion(), QWidget::RenderFlags());
  }
  QPaintEngine* paintEngine() const override { return &m_engine; }
  QStringList Texts() const { return m_engine.texts; }

 protected:
  // Describes a 96 dpi surface of the widget's size, so the widget lays out its texts as for an
  // ordinary screen. The millimetre values follow from 25.4 mm per 96 pixels: a width of 960
  // pixels gives 254 mm.
  int metric(PaintDeviceMetric metric) const override {
    switch (metric) {
      case PdmWidth:
        return m_size.width();
      case PdmHeight:
        return m_size.height();
      case PdmWidthMM:
        return m_size.width() * 254 / 960;
      case PdmHeightMM:
        return m_size.height() * 254 / 960;
      case PdmNumColors:
        return 0;
      case PdmDepth:
        return 32;
      case PdmDevicePixelRatio:
        return 1;
      case PdmDevicePixelRatioScaled:
        // Qt expects this metric as the ratio multiplied by this scale, so returning the bare
        // scale means a ratio of 1 and agrees with the case above.
        return static_cast<int>(devicePixelRatioFScale());
      default:
        // The logical and physical resolutions end up here.
        return 96;
    }
  }

 private:
  struct Engine : QPaintEngine {
    // Claiming every feature gives QPainter no cause to emulate one through other drawing calls.
    Engine() : QPaintEngine(QPaintEngine::AllFeatures) {}
    // Must be true, or the painter does not become active and no text would arrive.
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    // This and the empty overrides below discard state, shapes and images. Only drawTextItem()
    // keeps anything.
    void updateState(const QPaintEngineState&) override {}
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    void drawPath(const QPainterPath&) override {}
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
    void drawImage(const QRectF&, const QImage&, const QRectF&, Qt::ImageConversionFlags) override {}
    // A piece joins the previous one if it lies on the same baseline within half a pixel and
    // starts within two pixels of where that one ended. "AI 初排" may come as "AI " at x 10, 18
    // wide, and "初排" at x 28: joined, it matches its row in the table, while "初排" alone would be a
    // finding. The check for an empty list comes first because last() needs an element.
    void drawTextItem(const QPointF& at, const QTextItem& item) override {
      if (!texts.isEmpty() && std::abs(at.y() - last.y()) < 0.5 && std::abs(at.x() - last.x()) < 2.0)
        texts.last() += item.text();
      else
        texts << item.text();
      // Remembers the end of this piece, not its start, in both branches, so a third and fourth
      // piece can be joined in the same way.
      last = QPointF(at.x() + item.width(), at.y());
    }
    Type type() const override { return QPaintEngine::User; }
    QStringList texts;
    QPointF last;
  };
  QSize m_size;
  // Mutable because paintEngine() is const but has to hand out a pointer through which the painter
  // changes the engine.
  mutable Engine m_engine;
};

// The 3-D view and web pages are no widgets that paint texts.
bool PaintsTexts(const QWidget* widget) {
  // These two classes are tested by name, so the test needs no headers of their modules. A widget
  // without width or height has nothing to render.
  return !widget->inherits("QOpenGLWidget") && !widget->inherits("QWebEngineView") && widget->width() > 0 &&
         widget->height() > 0;
}

// Reads from the model rather than from the screen, so rows scrolled out of sight are read as
// well. Only the level directly below the view's root index is visited; children of those items
// are not.
void ReadItems(QAbstractItemView* view, QList<ShownText>& out) {
  QAbstractItemModel* model = view->model();
  if (!model) return;
  const QString where = PathOf(view);
  // A role the model does not fill gives an empty string and is dropped here, so callers can ask
  // for tool tips without checking first.
  auto add = [&](const QVariant& value, const char* what) {
    const QString text = Plain(value.toString());
    if (!text.trimmed().isEmpty()) out << ShownText{where + " [" + what + "]", text};
  };
  // A header is an item view too, but its texts come from headerData(). It shares the table's
  // model, so without the return below the table's cells would be read a second time under the
  // header's path.
  if (auto* header = qobject_cast<QHeaderView*>(view)) {
    for (int section = 0; section < header->count(); ++section)
      if (!header->isSectionHidden(section)) add(model->headerData(section, header->orientation()), "header");
    return;
  }
  // At most 50 rows are read, which bounds the work on long lists. A text that appears only from
  // the 51st row on is not judged.
  const int rows = std::min(model->rowCount(view->rootIndex()), 50);
  for (int row = 0; row < rows; ++row)
    for (int column = 0; column < model->columnCount(view->rootIndex()); ++column) {
      const QModelIndex index = model->index(row, column, view->rootIndex());
      add(index.data(Qt::DisplayRole), "item");
      add(index.data(Qt::ToolTipRole), "item tool tip");
    }
}

// Every text the widget and its shown children show.
void Read(QWidget* widget, QList<ShownText>& out) {
  // A hidden widget ends the walk for its whole branch, so pages behind the current tab have to be
  // brought up before they are read. Children that are windows are skipped at the end, since
  // Look() starts a walk of its own at every visible top-level widget.
  if (!widget->isVisible()) return;
  const QString where = PathOf(widget);
  // Marks where this widget's own texts begin in the shared list. Painted texts are compared from
  // here on only, not with those of widgets read earlier.
  const int first = out.size();
  auto add = [&](const QString& text, const char* what) {
    if (!text.trimmed().isEmpty()) out << ShownText{where + " [" + what + "]", Plain(text)};
  };
  // Only a window shows its title; on an embedded widget the property may be set without being
  // seen.
  if (widget->isWindow()) add(widget->windowTitle(), "window title");
  add(widget->toolTip(), "tool tip");
  if (auto* label = qobject_cast<QLabel*>(widget)) add(label->text(), "text");
  if (auto* button = qobject_cast<QAbstractButton*>(widget)) add(button->text(), "text");
  if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
    add(edit->text(), "text");
    add(edit->placeholderText(), "placeholder");
  }
  if (auto* edit = qobject_cast<QTextEdit*>(widget)) {
    add(edit->toPlainText(), "text");
    add(edit->placeholderText(), "placeholder");
  }
  if (auto* edit = qobject_cast<QPlainTextEdit*>(widget)) {
    add(edit->toPlainText(), "text");
    add(edit->placeholderText(), "placeholder");
  }
  // All entries are read, not just the current one, so the list need not be opened.
  if (auto* box = qobject_cast<QComboBox*>(widget))
    for (int i = 0; i < box->count(); ++i) add(box->itemText(i), "item");
  if (auto* bar = qobject_cast<QTabBar*>(widget))
    for (int i = 0; i < bar->count(); ++i) {
      add(bar->tabText(i), "tab");
      add(bar->tabToolTip(i), "tab tool tip");
    }
  if (auto* group = qobject_cast<QGroupBox*>(widget)) add(group->title(), "title");
  if (auto* menu = qobject_cast<QMenu*>(widget))
    for (QAction* action : menu->actions()) add(action->text(), "menu item");
  if (auto* view = qobject_cast<QAbstractItemView*>(widget)) ReadItems(view, out);
  // What it paints beyond the texts read above.
  if (PaintsTexts(widget))
    for (const QString& painted : PaintedTexts(widget).Texts()) {
      const QString text = painted.simplified();
      bool known = text.isEmpty();
      // A painted piece counts as known if it is part of a text already read. A wrapped label is
      // painted line by line, and each line is found inside the label's full text.
      for (int i = first; i < out.size() && !known; ++i) known = out[i].text.simplified().contains(text);
      if (!known) add(painted, "painted");
    }
  for (QObject* child : widget->children())
    if (auto* shown = qobject_cast<QWidget*>(child); shown && !shown->isWindow()) Read(shown, out);
}

// The case data the server sends: shown as they are, in either language.
QSet<QString> ServerData() {
  // Gathers every string value of the demo store's JSON files at any depth. Object keys are not
  // gathered, because iterating a QJsonObject yields its values.
  QSet<QString> data;
  // A std::function rather than a plain auto lambda, because the lambda calls itself by name.
  std::function<void(const QJsonValue&)> collect = [&](const QJsonValue& value) {
    if (value.isString()) data << value.toString();
    if (value.isArray())
      for (const QJsonValue& item : value.toArray()) collect(item);
    if (value.isObject())
      for (const QJsonValue& item : value.toObject()) collect(item);
  };
  for (const char* name : {"cases.json", "users.json", "server.json"}) {
    QFile file(QStringLiteral(MOLVRA_DEMO_STORE) + "/" + name);
    // A file that cannot be opened adds nothing, and its texts are then judged like the program's
    // own.
    if (!file.open(QIODevice::ReadOnly)) continue;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
    // The root may be an array or an object; both are wrapped as a QJsonValue so that the same
    // recursion takes either.
    collect(document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object()));
  }
  return data;
}

FunctionBlockManager* Blocks() { return FunctionBlockManager::GetInstance(); }
// Null if the block under this id is of another type.
TreatmentPlanFB* Plans() { return dynamic_cast<TreatmentPlanFB*>(Blocks()->GetFunctionBlock(FB_TREATMENT_PLAN)); }

// The parameter is the language: 1 is English, anything else is treated as Chinese. The step
// methods continue from the state the previous one left, so their order in the test matters. A
// failed ASSERT only leaves the method it stands in, which is why callers check HasFatalFailure()
// after each step.
class OneLanguageTest : public RoadFixture, public ::testing::WithParamInterface<int> {
 protected:
  // Set in the constructor because GoogleTest runs it before SetUp(), so the fixture has the
  // language from the beginning.
  OneLanguageTest() { m_language = GetParam(); }
  bool English() const { return m_language == 1; }
  QString Folder() const { return English() ? "en" : "zh"; }

  // Reads every shown window and saves its picture; the findings of the
  // step join the list.
  void Look(const QString& step);
  bool Fault(const QString& text) const;
  void Report();

  void CaseListTabs();
  void Preparation();
  void DesignTools();
  void Staging();
  void PlanWindows();
  void AiAlign();

  // Consulted for the Chinese program only, where names and other case data in Latin letters are
  // no fault.
  QSet<QString> m_data = ServerData();
  QStringList m_findings;
  // Findings without their step. A widget that stays open over many steps is thus reported once,
  // under the step that first showed it.
  QSet<QString> m_seen;
  // Numbers the pictures, so that their file names sort in the order of the walk.
  int m_steps = 0;
};

// The two directions differ. In English a single Chinese character is a fault unless the whole
// text is listed. In Chinese a text that holds any Chinese passes, so "AI 初排" is accepted despite
// its "AI"; only a text with no Chinese at all and at least one English word goes on to the
// exceptions.
bool OneLanguageTest::Fault(const QString& shown) const {
  const QString text = shown.simplified();
  if (English()) return HasChinese(text) && !Listed(kChineseOnly, text);
  if (HasChinese(text) || !HasEnglishWord(text)) return false;
  // Server data is excused only as a complete text: a case name passes, the same name inside an
  // English sentence does not. A leading slash excuses absolute file paths.
  if (m_data.contains(text) || text.startsWith('/')) return false;
  return !Listed(kEnglishOnly, text);
}

void OneLanguageTest::Look(const QString& step) {
  // Lets pending events run first, so that windows just opened are laid out and painted before
  // they are grabbed and read.
  QApplication::processEvents();
  const QString dir = QString::fromStdString(molvra::test::OutputDir()) + "/language/" + Folder();
  QDir().mkpath(dir);
  ++m_steps;
  int read = 0;
  // Covers dialogs and popups as well as the main window, since each is a top-level widget of its
  // own.
  for (QWidget* top : QApplication::topLevelWidgets()) {
    if (!top->isVisible()) continue;
    // The step number is padded to two digits. The orientation page is the seventh look, so in
    // English its picture is saved under language/en with a name starting "07_orientation_".
    top->grab().save(QString("%1/%2_%3_%4.png").arg(dir).arg(m_steps, 2, 10, QChar('0')).arg(step, PathOf(top)));
    QList<ShownText> texts;
    Read(top, texts);
    read += texts.size();
    for (const ShownText& shown : texts) {
      const QString finding = shown.where + ": \"" + shown.text.simplified() + "\"";
      if (Fault(shown.text) && !m_seen.contains(finding)) {
        m_seen << finding;
        m_findings << step + ": " + finding;
      }
    }
  }
  // Guards against an empty pass: if no window were visible there would be no findings either, and
  // the step would look faultless.
  EXPECT_GT(read, 0) << "no text read at " << step.toStdString();
}

// Adds the message boxes the fixture collected along the road, then fails once with the complete
// list instead of at each finding. Boxes do not go through m_seen, so one that came up twice is
// listed twice.
void OneLanguageTest::Report() {
  for (const RoadBox& box : m_boxes)
    for (const QString& text : {box.title, box.content})
      if (Fault(text)) m_findings << "message box: \"" + text + "\"";
  EXPECT_TRUE(m_findings.isEmpty()) << (English() ? "Chinese in the English program" : "English in the Chinese program")
                                    << " (" << m_findings.size() << "):\n"
                                    << m_findings.join("\n").toStdString();
}

void OneLanguageTest::CaseListTabs() {
  PatientListWidget* list = CaseList();
  ASSERT_NE(list, nullptr);
  const QList<PatientListButton*> tabs = list->findChildren<PatientListButton*>();
  // The loop and the return to tabs[1] rely on this count.
  ASSERT_EQ(tabs.size(), 4);
  for (int tab = 0; tab < tabs.size(); ++tab) {
    QTest::mouseClick(tabs[tab], Qt::LeftButton);
    QTest::qWait(300);
    Look(QString("case_list_tab_%1").arg(tab));
  }
  // Back to the tab that lists the sample cases.
  QTest::mouseClick(tabs[1], Qt::LeftButton);
}

// The wizard from orientation to the design, both jaws.
void OneLanguageTest::Preparation() {
  Look("orientation");
  FitOrientation();
  ASSERT_FALSE(HasFatalFailure());
  const char* steps[] = {"trimming",
                         "upper_seeds",
                         "upper_cutting_lines",
                         "upper_segmentation",
                         "upper_features",
                         "upper_roots",
                         "lower_seeds",
                         "lower_cutting_lines",
                         "lower_segmentation",
                         "lower_features",
                         "lower_roots",
                         "gingiva",
                         "design"};
  // The view number picks the step's name: view 2 is steps[0], "trimming", and view 14 is
  // steps[12], "design". A view added to the wizard needs a name at the same place in the array.
  for (int view = 2; view <= 14; ++view) {
    NextTo(view);
    ASSERT_FALSE(HasFatalFailure());
    Look(steps[view - 2]);
  }
  // A tooth selected shows its numbers panel; a typed move gives the plan
  // something to stage.
  SelectTooth(8);
  ASSERT_FALSE(HasFatalFailure());
  Look("tooth_numbers");
  QLineEdit* field = nullptr;
  // Takes the first field whose name ends in "Input" with something in front of it. A field named
  // just "Input" is passed over, and the test on field keeps later matches from replacing the
  // first.
  for (QLineEdit* edit : Workbench()->Wizard()->MoveTooth()->findChildren<QLineEdit*>())
    if (!field && edit->objectName().endsWith("Input") && edit->objectName() != "Input") field = edit;
  ASSERT_NE(field, nullptr) << "the first translation field";
  // Selecting the old value makes the typing replace it; otherwise the digits would be added to
  // what is there. Return then commits the number.
  field->selectAll();
  QTest::keyClicks(field, "1.2");
  QTest::keyClick(field, Qt::Key_Return);
}

// The design palette's tools that open a panel or a window of their own,
// each opened, read and closed again.
void OneLanguageTest::DesignTools() {
  const std::pair<int, const char*> tools[] = {
      {7, "attachment"}, {13, "ipr"}, {20, "tooth_width"}, {19, "bolton"}, {18, "move_table"}};
  for (const auto& [action, name] : tools) {
    // The same click opens the tool here and closes it at the end of the loop. A panel left open
    // would be read again under the next tool's name.
    ClickTool(action);
    ASSERT_FALSE(HasFatalFailure());
    QTest::qWait(200);
    Look(name);
    // This panel has a second page, which Read() cannot see until its tab is clicked.
    if (action == 7) {
      AttachmentWidget* panel = Workbench()->Design()->Attachment();
      QTest::mouseClick(panel->ManualTab(), Qt::LeftButton);
      Look("attachment_manual");
    }
    ClickTool(action);
    ASSERT_FALSE(HasFatalFailure());
  }
}

// The staging tool, the plan type choice, the staged strip played.
void OneLanguageTest::Staging() {
  ClickTool(23);
  ASSERT_FALSE(HasFatalFailure());
  TreatmentPlayWidget* strip = Workbench()->Design()->TreatmentPlay();
  ASSERT_TRUE(QTest::qWaitFor([&] { return strip->isVisible(); }, 30000)) << "the playback strip";
  Look("staging");
  // The upper jaw, whose tooth was moved.
  TreatmentPlayBarWidget* bar = strip->UpperBar();
  // The target is a point on the bar itself, measured from its right and bottom edges: on a bar
  // 1000 wide and 60 high it is (944, 40). The offsets here and below have to follow the bar's
  // layout if that changes.
  QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, QPoint(bar->width() - 56, bar->height() - 20));
  SchemeSelectionDialog* dialog = Workbench()->Cases()->SchemeSelection();
  ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->isVisible(); }, 30000)) << "the plan type choice";
  Look("plan_type");
  QTest::mouseClick(dialog->findChild<QPushButton*>("defaultBtn"), Qt::LeftButton);
  // Waits for the plan itself to hold steps, as the result may come some time after the button was
  // clicked.
  ASSERT_TRUE(QTest::qWaitFor([&] { return Plans()->GetPlanStepNum(kUpperArch) > 0; }, 30000));
  Look("staged");
  // Played from the start to the end.
  QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, QPoint(60, bar->height() - 20));
  // Created before the click that starts the playback, so that an early stop is not missed.
  QSignalSpy stopped(strip, &TreatmentPlayWidget::PlaybackStopped);
  QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, QPoint(bar->width() - 92, bar->height() - 21));
  Look("playing");
  // The count is checked first because wait() returns only for a new signal. The playback may
  // already have stopped while Look() was processing events, and wait() would then run out its
  // minute and fail.
  ASSERT_TRUE(stopped.count() > 0 || stopped.wait(60000)) << "the playback did not end";
  Look("played");
}

// The plan tool's windows: export choice, print models, video, submission,
// plan list; each read and closed.
void OneLanguageTest::PlanWindows() {
  SchemeToolWidget* tool = Workbench()->Cases()->SchemeTool();
  ASSERT_TRUE(QTest::qWaitFor([&] { return tool->isVisible(); }, 30000)) << "the plan tool";
  Look("plan_tool");
  const std::pair<const char*, QDialog*> exports[] = {{"exportSTLBtn", Workbench()->Cases()->ExportStl()},
                                                      {"exportVideoBtn", Workbench()->Cases()->ExportVideo()}};
  for (const auto& [choice, dialog] : exports) {
    // The choice is read inside the callback, while it is open. It comes up once for each export;
    // m_seen keeps its findings from being listed twice.
    OpenExport(choice, [this](QWidget*) { Look("export_choice"); });
    ASSERT_FALSE(HasFatalFailure());
    // The dialog is copied into the capture by name because C++17 does not let a lambda capture a
    // structured binding.
    ASSERT_TRUE(QTest::qWaitFor([&, dialog = dialog] { return dialog->isVisible(); }, 30000)) << choice;
    Look(choice);
    // Closed before the next window opens, so that later looks do not read it again.
    dialog->reject();
  }
  QTest::mouseClick(tool->findChild<QPushButton*>("SchemeImport"), Qt::LeftButton);
  SubmitSchemeFramelessWidget* submit = Workbench()->Cases()->Submission();
  ASSERT_TRUE(QTest::qWaitFor([&] { return submit->isVisible(); }, 30000)) << "the submission window";
  Look("submission");
  submit->close();
  QTest::mouseClick(tool->findChild<QPushButton*>("SchemeManagement"), Qt::LeftButton);
  SchemeManagementDialog* plans = Workbench()->Cases()->SchemeManagement();
  ASSERT_TRUE(QTest::qWaitFor([&] { return plans->isVisible(); }, 30000)) << "the plan list";
  Look("plan_list");
  plans->close();
}

// The AI align panel and the gap choice its button opens.
void OneLanguageTest::AiAlign() {
  ClickTool(11);
  ASSERT_FALSE(HasFatalFailure());
  NewAiAlignWidget* panel = Workbench()->Design()->AiAlign();
  ASSERT_TRUE(QTest::qWaitFor([&] { return panel->isVisible(); }, 30000)) << "the AI align panel";
  Look("ai_align");
  bool read = false;
  // Set up before the click below, because a popup may run its own event loop and hold up the
  // click until it is closed. The action reads the popup first and closes it last.
  When([] { return QApplication::activePopupWidget() != nullptr; },
       [this, &read] {
         Look("ai_align_gap_choice");
         read = true;
         QApplication::activePopupWidget()->close();
       });
  QTest::mouseClick(panel->findChild<QPushButton*>("btnAiAlign"), Qt::LeftButton);
  // Works whether the click returned at once or only after the popup was closed.
  ASSERT_TRUE(QTest::qWaitFor([&] { return read; }, 30000)) << "the gap choice";
  ClickTool(11);
}

}  // namespace

TEST_P(OneLanguageTest, TheRoadShowsTheChosenLanguageOnly) {
  // Has to come before SignIn(), which leaves the login page behind.
  Look("sign_in");
  ASSERT_TRUE(SignIn()) << BoxTexts().join(" | ").toStdString();
  Look("home");
  auto* listButton = Home()->findChild<QWidget*>("btnPatientList");
  ASSERT_NE(listButton, nullptr);
  QTest::mouseClick(listButton, Qt::LeftButton);
  // The list is fetched anew on each try and tested for null, since it may not exist until the
  // button's click has been handled.
  ASSERT_TRUE(QTest::qWaitFor([&] { return CaseList() && CaseList()->isVisible(); }, 10000));
  CaseListTabs();
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(OpenFromList("MV-2001")) << BoxTexts().join(" | ").toStdString();
  Preparation();
  ASSERT_FALSE(HasFatalFailure());
  DesignTools();
  ASSERT_FALSE(HasFatalFailure());
  Staging();
  ASSERT_FALSE(HasFatalFailure());
  PlanWindows();
  ASSERT_FALSE(HasFatalFailure());
  AiAlign();
  Report();
}

// The values are those English() tests: 1 for English, 0 for Chinese. Each runs the whole road in
// a fixture of its own, so findings and picture numbers start afresh.
INSTANTIATE_TEST_SUITE_P(Languages, OneLanguageTest, ::testing::Values(1, 0),
                         [](const ::testing::TestParamInfo<int>& info) {
                           // Becomes the end of the test's name, where GoogleTest accepts only
                           // letters, digits and underscores.
                           return std::string(info.param == 1 ? "English" : "Chinese");
                         });
