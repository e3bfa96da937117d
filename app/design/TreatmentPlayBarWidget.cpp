/*
 * Paints a bar for stepping through treatment stages and turns mouse input on it into signals. The
 * mouse handlers do not change the current step: they emit a request, and the step moves when
 * SetCurrentStep or StartPlayingFrom is called. paintEvent also records the shapes and rectangles
 * of the controls, which the mouse handlers then test, so drawing and hit areas have to change
 * together. The plan state picks the controls: 0 offers the create button, 1 the track, nodes and
 * play buttons, and other values just the two end buttons. A small popup widget serves the node
 * menu.
 */
#include "design/TreatmentPlayBarWidget.h"

#include <QAction>
#include <QApplication>
#include <QIcon>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <QWidgetAction>
#include <cmath>

#include "ActionManager.h"
#include "IniSetting.h"
#include "SharedHelpers.h"
#include "design/StepDisplayFramelessWidget.h"
#include "widgets/ScaleFactor.h"

namespace {

const QColor kBackground(52, 63, 72);
const QColor kEndNormal(77, 91, 102), kEndHover(94, 110, 123), kEndPressed(115, 134, 150);
const QColor kCreateNormal(65, 134, 170), kCreateHover(54, 111, 141), kCreatePressed(47, 98, 124);
const QColor kTrack(120, 131, 138);
const QColor kProgress(30, 166, 237);
const QColor kEmptyCounter(196, 196, 196);
const QColor kStageNumber(134, 182, 207);
constexpr int kAttachmentAction = 7;

bool AttachmentToolActive() {
  // A missing action counts as an inactive tool.
  QAction* action = ActionManager::GetInstance()->GetAction(kAttachmentAction);
  return action && action->isChecked();
}

QFont PixelFont(int pixels) {
  QFont font = QApplication::font();
  font.setPixelSize(pixels);
  return font;
}

QPixmap IconPixmap(const QString& path, const QSize& size) {
  return QIcon(path).pixmap(size, QIcon::Normal, QIcon::Off);
}

QString ButtonStyle(const QString& name) {
  // The name appears three times, and one arg call fills in all of them because they share the
  // marker %1.
  return QString(
             "QPushButton#%1{border:none; min-height:30px; background-color:#FFFFFF; font-size:13px; color:#343F48;}"
             "QPushButton#%1:hover{background-color:#4186AA; color:#FFFFFF;}"
             "QPushButton#%1:pressed{background-color:rgb(52, 107, 136);}")
      .arg(name);
}

bool LanguageIsEnglish() {
  const int language = IniSetting::GetLanguage();
  // -1 and 0 both select the Chinese texts.
  return language != -1 && language != 0;
}

}  // namespace

// Entries with step 0 are dropped, so a node's position in the result can differ from its key. The
// map {1:0, 2:5, 3:9} gives two nodes, with steps 5 and 9 at positions 0 and 1. The order follows
// the keys, not the steps.
QVector<PlayBarNode> NodesFromStepMap(const std::map<int, int>& steps) {
  QVector<PlayBarNode> nodes;
  for (const auto& [index, step] : steps)
    if (step != 0) nodes.push_back({step, false, false});
  return nodes;
}

// ---- the node popup ----

TreamentPlayMenuWidget::TreamentPlayMenuWidget(const int& index, const int& step, QWidget* parent)
    : QWidget(parent), m_brush(Qt::white), m_index(index), m_step(step) {
  const bool english = LanguageIsEnglish();
  m_btnAdd = new QPushButton(english ? "add" : "添加");
  m_btnModify = new QPushButton(english ? "change" : "修改");
  m_btnRemove = new QPushButton(english ? "delete" : "删除");
  m_btnAdd->setObjectName("btnAdd");
  m_btnModify->setObjectName("btnModify");
  m_btnRemove->setObjectName("btnRemove");
  for (QPushButton* button : {m_btnAdd, m_btnModify, m_btnRemove})
    button->setStyleSheet(ButtonStyle(button->objectName()));
  auto* layout = new QVBoxLayout(this);
  layout->setSpacing(0);
  layout->setContentsMargins(0, 4, 0, 9);
  layout->addWidget(m_btnAdd);
  layout->addWidget(m_btnModify);
  layout->addWidget(m_btnRemove);
  // Three buttons of 30 and the margins of 4 and 9 make 103. The lower margin includes the 5
  // pixels that paintEvent uses for the pointer.
  setFixedSize(64, 103);
  connect(m_btnAdd, &QPushButton::clicked, this, [this] { emit ClickBtnAdd(m_index, m_step); });
  connect(m_btnModify, &QPushButton::clicked, this, [this] { emit ClickBtnModify(m_index); });
  connect(m_btnRemove, &QPushButton::clicked, this, [this] { emit ClickBtnRemove(m_index); });
}

// With one button of 30 left, the same margins give a height of 43. ShowNodeMenu needs this size
// before it places the popup.
void TreamentPlayMenuWidget::ShowChangeOnly() {
  m_btnAdd->hide();
  m_btnRemove->hide();
  setFixedSize(64, 43);
}

// Draws a rounded body with a triangle under its middle. At a width of 64 the triangle runs from x
// 26 to 38 with its tip at 32, on the bottom edge of the widget.
void TreamentPlayMenuWidget::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const int w = width(), h = height();
  QPainterPath path;
  path.addRoundedRect(QRectF(0, 0, w, h - 5), 4, 4);
  QPolygonF point;
  point << QPointF((w - 12) / 2, h - 5) << QPointF(w / 2, h) << QPointF(w / 2 + 6, h - 5);
  path.addPolygon(point);
  path.setFillRule(Qt::WindingFill);
  painter.setPen(Qt::NoPen);
  painter.fillPath(path, m_brush);
}

// ---- the bar ----

TreatmentPlayBarWidget::TreatmentPlayBarWidget(const bool& isUpper, QWidget* parent)
    : QWidget(parent), m_isUpper(isUpper) {
  // Hover states need move events while no button is held, and Qt sends these only with tracking
  // on.
  setMouseTracking(true);
  m_scale = GetScaleFactor();
  // Written as a negated test so that a NaN is replaced as well as zero or a negative value;
  // paintEvent divides by the scale.
  if (!(m_scale > 0.0)) m_scale = 1.0;
  // The map key is the file name without its ending. paintEvent puts the same key together from a
  // base name and a state, so both have to use the same spelling.
  auto load = [this](const QString& name, const QSize& size) {
    m_images[name] = IconPixmap(":/images/" + name + ".svg", size);
  };
  // This button has no pressed picture, which is why paintEvent draws it as not pressable.
  load("btnDisplayStep_normal", {32, 24});
  load("btnDisplayStep_hover", {32, 24});
  for (const char* base : {"btnTreatmentNextStep", "btnTreatmentPlay", "btnTreatmentStop", "btnTreatmentPrev"})
    for (const char* state : {"_normal", "_hover", "_press"}) load(QString(base) + state, {24, 24});
  load("btnTreatmentAddNode_normal", {24, 27});
  load("btnTreatmentAddNode_hover", {24, 27});
  m_handle = IconPixmap(
      isUpper ? ":/images/imageTreamentPlaySliderUpper.svg" : ":/images/imageTreamentPlaySliderLower.svg", {16, 14});
  // The order matters: paintEvent picks index 0 for a plain node, 1 under the pointer and 2 for
  // the selected one.
  const char* flags[3] = {"normal", "hover", "active"};
  for (int k = 0; k < 3; ++k)
    m_flags[k] = LoadPixmap(QString(":/images/btnTreatmentPlayFlag_%1.png").arg(flags[k])).toImage();
}

bool TreatmentPlayBarWidget::English() const { return LanguageIsEnglish(); }

// Pixels per stage. The track starts at 136 and leaves 192 free on the right, together 328. A bar
// 928 wide with 20 stages gives 600 / 20 = 30.
double TreatmentPlayBarWidget::Unit() const { return (width() - 328) / static_cast<double>(m_totalStep); }

double TreatmentPlayBarWidget::StageX(int step) const { return 136 + step * Unit(); }

// Rounds to the nearest stage, or gives -1 beside the track. With 30 pixels per stage, x = 150 is
// still stage 0 and x = 151 is stage 1, because the change falls halfway at 15 pixels.
int TreatmentPlayBarWidget::StageAt(double x) const {
  if (x <= 135 || x > 136 + m_totalStep * Unit()) return -1;
  return static_cast<int>(std::floor((x - 136) / Unit() + 0.5));
}

// Centred on the stage, with its lower edge at height() - 22, where the track line begins.
QRectF TreatmentPlayBarWidget::FlagRect(int step) const { return QRectF(StageX(step) - 12, height() - 49, 24, 27); }

bool TreatmentPlayBarWidget::HasNodeAt(int step) const {
  for (const PlayBarNode& node : m_nodes)
    if (node.step == step) return true;
  return false;
}

// Clamps only the upper end, so the caller has to keep the step at 0 or above. The number sent
// with UpdateMovementTable depends on the jaw argument, not on m_isUpper.
void TreatmentPlayBarWidget::SetCurrentStep(const int& step, const int& jaw) {
  m_currentStep = std::min(step, m_totalStep);
  emit UpdateMovementTable(jaw == 0 ? 18 : 48);
  update();
}

void TreatmentPlayBarWidget::SetPlanState(const int& state) {
  m_planState = state;
  update();
}

void TreatmentPlayBarWidget::SetTotalStep(const int& total, bool toFinal) {
  // Unit divides by the total, so zero and negative totals are refused and the old one stays.
  if (total <= 0) return;
  m_totalStep = total;
  emit triggerOnTotalStep(total, toFinal);
}

// Replaces the whole list, including the hover and selection flags that the old nodes carried.
void TreatmentPlayBarWidget::SetNodes(const QVector<PlayBarNode>& nodes) {
  m_nodes = nodes;
  update();
}

// Only switches the state, which turns the play button into a stop button. The stages advance
// through calls from outside.
void TreatmentPlayBarWidget::StartPlaying() {
  m_playing = true;
  m_showAddNode = true;
  update();
}

// Sets the step directly: unlike SetCurrentStep it neither clamps it nor emits
// UpdateMovementTable.
void TreatmentPlayBarWidget::StartPlayingFrom(const int& step) {
  m_currentStep = step;
  StartPlaying();
}

void TreatmentPlayBarWidget::StopPlaying() {
  m_playing = false;
  m_showAddNode = false;
  update();
}

// Does not repaint; the caller has to call update, as SelectNode does.
void TreatmentPlayBarWidget::ClearNodeSelection() {
  for (PlayBarNode& node : m_nodes) node.hover = node.selected = false;
}

void TreatmentPlayBarWidget::clearBtnTreatmentAddNode() {
  m_showAddNode = false;
  update();
}

// Takes a position counted from 0 and ignores one outside the list without a signal. The old
// selection is cleared first, so one node at most is selected.
void TreatmentPlayBarWidget::SelectNode(int position) {
  if (position < 0 || position >= m_nodes.size()) return;
  ClearNodeSelection();
  m_nodes[position].selected = true;
  emit SelectedNode(position, m_nodes[position].step);
  update();
}

// The popup counts nodes from 1 and SelectNode from 0, hence the subtraction. The new node is
// requested for the stage of the node that was clicked.
void TreatmentPlayBarWidget::OnMenuItemAddClick(int index, int step) {
  SelectNode(index - 1);
  emit AddNode(step);
}

void TreatmentPlayBarWidget::OnMenuItemModifyClick(int index) {
  SelectNode(index - 1);
  // EditNode carries the number counted from 1, while SelectedNode, sent just before, carries the
  // position counted from 0.
  emit EditNode(index);
}

// Takes a number counted from 1. The node leaves the local list before the signal goes out, so a
// listener that answers with SetNodes has the last word. The signal is sent even when the number
// matches no node.
void TreatmentPlayBarWidget::RemoveSpecificNode(int index) {
  if (!m_nodes.isEmpty() && index - 1 >= 0 && index - 1 < m_nodes.size()) m_nodes.removeAt(index - 1);
  update();
  emit RemoveNode(index);
}

void TreatmentPlayBarWidget::ShowNodeMenu(int position) {
  const PlayBarNode node = m_nodes[position];
  auto* menu = new QMenu;
  menu->setObjectName("menu");
  menu->setStyleSheet("QMenu#menu{border:0px; background-color:rgb(183, 186, 189);}");
  auto* item = new TreamentPlayMenuWidget(position + 1, node.step, this);
  // The node on the last stage can be changed but offers neither adding nor removing.
  if (node.step == m_totalStep) item->ShowChangeOnly();
  // Closing is connected before the handler for each button. Qt calls slots in the order of
  // connection, so the popup is closed before the handler's signals go out.
  connect(item, &TreamentPlayMenuWidget::ClickBtnAdd, menu, &QMenu::close);
  connect(item, &TreamentPlayMenuWidget::ClickBtnAdd, this, &TreatmentPlayBarWidget::OnMenuItemAddClick);
  connect(item, &TreamentPlayMenuWidget::ClickBtnModify, menu, &QMenu::close);
  connect(item, &TreamentPlayMenuWidget::ClickBtnModify, this, &TreatmentPlayBarWidget::OnMenuItemModifyClick);
  connect(item, &TreamentPlayMenuWidget::ClickBtnRemove, menu, &QMenu::close);
  connect(item, &TreamentPlayMenuWidget::ClickBtnRemove, this, &TreatmentPlayBarWidget::RemoveSpecificNode);
  auto* action = new QWidgetAction(menu);
  // The action takes ownership of the item and belongs to the menu, so deleting the menu below
  // removes all three.
  action->setDefaultWidget(item);
  menu->addAction(action);
  const QRectF flag = FlagRect(node.step);
  // Centres the popup over the flag, which is 24 wide: for a width of 64 it starts 20 pixels left
  // of the flag. Its full height lies above the flag, so the pointer's tip touches the flag's top.
  const QPoint corner(static_cast<int>(flag.left() - (item->width() / 2 - 12)),
                      static_cast<int>(flag.top() - item->height()));
  // Blocks in an event loop of its own until the menu closes, so the button handlers run during
  // this call.
  menu->exec(mapToGlobal(corner));
  delete menu;
}

// Mostly records which control was pressed; the release then acts if it falls on the same control.
// The track is the exception and reacts at once.
void TreatmentPlayBarWidget::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    const QPointF p = event->pos();
    if (m_originShape.contains(p)) m_pressed[Origin] = true;
    if (m_targetShape.contains(p)) m_pressed[Target] = true;
    if (m_planState == 0) {
      if (m_createShape.contains(p)) m_pressed[Create] = true;
    } else if (m_planState == 1) {
      if (m_nextRect.contains(event->pos())) {
        m_pressed[Next] = true;
      } else if (m_playRect.contains(event->pos())) {
        m_pressed[Play] = true;
      } else if (m_prevRect.contains(event->pos())) {
        m_pressed[Prev] = true;
      } else if (m_displayRect.contains(event->pos())) {
        m_pressed[Display] = true;
      } else if (m_addNodeRect.contains(p) && !m_readOnly) {
        // the release decides
      } else if (m_trackArea.contains(p)) {
        // The add-node button overlaps the track, so its branch above comes first and keeps such a
        // press from starting a drag. In read-only mode the press passes that branch and can drag.
        m_dragging = true;
        m_showAddNode = false;
        // Lets mouseMoveEvent send steps as well, until the next release clears it.
        m_dragEmits = true;
        emit TriggerOnCurrentStep(StageAt(p.x()));
      }
    }
    update();
  }
  QWidget::mousePressEvent(event);
}

void TreatmentPlayBarWidget::mouseMoveEvent(QMouseEvent* event) {
  const QPointF p = event->pos();
  // Buttons do not light up while the handle is dragged across them.
  m_hover[Origin] = m_originShape.contains(p) && !m_dragging;
  m_hover[Target] = m_targetShape.contains(p) && !m_dragging;
  if (m_planState == 0) {
    m_hover[Create] = m_createShape.contains(p);
  } else if (m_planState == 1) {
    m_hover[Next] = m_nextRect.contains(event->pos()) && !m_dragging;
    m_hover[Play] = m_playRect.contains(event->pos()) && !m_dragging;
    m_hover[Prev] = m_prevRect.contains(event->pos()) && !m_dragging;
    m_hover[Display] = m_displayRect.contains(event->pos()) && !m_dragging;
    m_hover[AddNodeButton] = m_addNodeRect.contains(p) && !m_dragging;
    for (PlayBarNode& node : m_nodes) node.hover = FlagRect(node.step).contains(p);
    if (m_trackArea.contains(p)) {
      const int s = StageAt(p.x());
      // Acts only when the stage changes, not on each pixel. With 30 pixels per stage, a drag from
      // x = 151 to x = 180 stays on stage 1 and sends nothing more.
      if (s != m_hoverStep) {
        m_hoverStep = s;
        m_hoverLabelShown = true;
        if (m_dragEmits) emit TriggerOnCurrentStep(s);
      }
    } else {
      m_hoverLabelShown = false;
    }
  }
  update();
  QWidget::mouseMoveEvent(event);
}

void TreatmentPlayBarWidget::mouseReleaseEvent(QMouseEvent* event) {
  const QPointF p = event->pos();
  if (event->button() == Qt::LeftButton && m_planState == 0) {
    // Creating needs just the release inside the shape, without the recorded press, and it also
    // ends read-only mode.
    if (m_createShape.contains(p)) {
      m_readOnly = false;
      emit ClickBtnCreateScheme();
    }
  } else if (event->button() == Qt::LeftButton && m_planState == 1) {
    if (m_originShape.contains(p) && m_pressed[Origin]) {
      emit TriggerOnCurrentStep(0);
    } else if (m_targetShape.contains(p) && m_pressed[Target]) {
      emit triggerOnTargetStep();
    } else if (m_displayRect.contains(event->pos()) && m_pressed[Display]) {
      emit ShowDisplayStepWidget(false);
    } else if (m_nextRect.contains(event->pos()) && m_pressed[Next]) {
      // Clamped to the plan: at stage 20 of 20 the button requests 20 again, and the previous
      // button likewise stops at 0.
      emit TriggerOnCurrentStep(std::min(m_currentStep + 1, m_totalStep));
    } else if (m_prevRect.contains(event->pos()) && m_pressed[Prev]) {
      emit TriggerOnCurrentStep(std::max(m_currentStep - 1, 0));
    } else if (m_addNodeRect.contains(p)) {
      // While the attachment tool is active, a click here hides the button instead of adding a
      // node.
      if (AttachmentToolActive()) {
        m_showAddNode = false;
        update();
      } else {
        // A stage carries one node at most from this button, so an occupied stage hides it and the
        // test below then fails.
        if (HasNodeAt(m_currentStep)) {
          m_showAddNode = false;
          update();
        }
        // m_addNodeRect keeps its last place when the button is not painted, so the rectangle
        // alone does not prove that the button is there; the flag has to agree.
        if (m_showAddNode && !m_readOnly) emit AddNode(m_currentStep);
      }
    } else if (m_playRect.contains(event->pos()) && m_pressed[Play]) {
      // Only asks for the change. The picture switches when StartPlaying or StopPlaying is called.
      if (m_playing)
        emit StopPlay();
      else
        emit StartPlay();
    }
  } else if (event->button() == Qt::RightButton) {
    int position = -1;
    // Flags are 24 wide and overlap when stages lie closer than that; the first match in list
    // order wins, although later flags are painted on top.
    for (int k = 0; k < m_nodes.size() && position < 0; ++k)
      if (FlagRect(m_nodes[k].step).contains(p)) position = k;
    if (position >= 0 && !StepDisplayFramelessWidget::GetInstance()->isVisible() && !AttachmentToolActive()) {
      // Requests the node's stage before the menu opens. Read-only mode still allows this jump but
      // shows no menu.
      emit TriggerOnCurrentStep(m_nodes[position].step);
      if (!m_readOnly) ShowNodeMenu(position);
    }
  }
  // Cleared after a release of any button, wherever it happened, so an old press cannot count for
  // a later click.
  for (bool& pressed : m_pressed) pressed = false;
  // Brings back the add-node button that a drag or a click has hidden. On a stage with a node
  // paintEvent still leaves it out.
  if (!AttachmentToolActive() && !m_readOnly) m_showAddNode = true;
  m_dragging = false;
  m_dragEmits = false;
  update();
  QWidget::mouseReleaseEvent(event);
}

// Everything is placed from the lower edge: the bar fills the bottom 40 pixels, and the flags rise
// 9 pixels above it.
void TreatmentPlayBarWidget::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  const int w = width(), h = height();
  const bool english = English();
  auto text = [&painter](const QRectF& rect, const QString& s, const QColor& colour, const QFont& font,
                         int flags = Qt::AlignCenter) {
    // The pen is set just for the text and removed again, since the shapes drawn afterwards are
    // meant to have no outline.
    painter.setPen(colour);
    painter.setFont(font);
    painter.drawText(rect, flags, s);
    painter.setPen(Qt::NoPen);
  };
  auto shade = [this](Button b, const QColor& normal, const QColor& hover, const QColor& pressed) {
    // Pressed takes precedence over hover, as both are usually true during a click.
    return m_pressed[b] ? pressed : m_hover[b] ? hover : normal;
  };

  painter.setBrush(kBackground);
  painter.drawRoundedRect(QRectF(0, h - 40, w, 40), 20, 40, Qt::AbsoluteSize);
  text(QRectF(0, h - 40, 40, 40), m_isUpper ? "U" : "L", Qt::white, PixelFont(11));

  m_originShape = QPainterPath();
  // A rectangle from x 49 to 81 plus a half circle of radius 13 to its left, together 36 to 81.
  // The arc starts at the top and sweeps 180 degrees through the left side.
  m_originShape.addRect(49, h - 33, 32, 26);
  m_originShape.moveTo(49, h - 33);
  m_originShape.arcTo(QRectF(36, h - 33, 26, 26), 90, 180);
  m_originShape.setFillRule(Qt::WindingFill);
  painter.fillPath(m_originShape, shade(Origin, kEndNormal, kEndHover, kEndPressed));
  text(QRectF(36, h - 33, 45, 26), english ? "origin" : "初始", Qt::white, PixelFont(11));

  m_targetShape = QPainterPath();
  m_targetShape.addRect(83, h - 33, 32, 26);
  m_targetShape.moveTo(115, h - 33);
  // The mirror image of the other end: a negative sweep runs through the right side, so the shape
  // spans 83 to 128.
  m_targetShape.arcTo(QRectF(102, h - 33, 26, 26), 90, -180);
  m_targetShape.setFillRule(Qt::WindingFill);
  painter.fillPath(m_targetShape, shade(Target, kEndNormal, kEndHover, kEndPressed));
  text(QRectF(83, h - 33, 45, 26), english ? "target" : "目标", Qt::white, PixelFont(11));

  if (m_planState == 0) {
    m_createShape = QPainterPath();
    m_createShape.addRoundedRect(QRectF(w - 104, h - 33, 96, 26), 13, 13);
    painter.fillPath(m_createShape, shade(Create, kCreateNormal, kCreateHover, kCreatePressed));
    text(QRectF(w - 104, h - 33, 96, 26), english ? "create template" : "创建分步方案", Qt::white, PixelFont(11));
    text(QRectF(w - 152, h - 33, 40, 26), "--/--", kEmptyCounter, PixelFont(11));
    painter.setBrush(kTrack);
    // Without the play buttons the track may be longer than in state 1: it ends at w - 160 instead
    // of w - 192.
    painter.drawRoundedRect(QRectF(136, h - 22, w - 296, 4), 2, 2);
    return;
  }
  // In other states the bar shows just its background, the jaw letter and the two end buttons.
  if (m_planState != 1) return;

  auto image = [&](Button b, const QString& base, int x, bool pressable) {
    QString state = "_normal";
    if (pressable && m_pressed[b])
      state = "_press";
    else if (m_hover[b])
      state = "_hover";
    const QPixmap& pixmap = m_images[base + state];
    const QRect rect(x, h - 33, pixmap.isNull() ? 24 : pixmap.width() / pixmap.devicePixelRatio(),
                     pixmap.isNull() ? 24 : pixmap.height() / pixmap.devicePixelRatio());
    painter.drawPixmap(rect.topLeft(), pixmap);
    return rect;
  };
  // The hit rectangles have fixed sizes and do not depend on the pictures, so a button still
  // reacts when its picture could not be loaded.
  m_displayRect = QRect(w - 40, h - 33, 32, 24);
  image(Display, "btnDisplayStep", w - 40, false);
  m_nextRect = QRect(w - 72, h - 33, 24, 24);
  image(Next, "btnTreatmentNextStep", w - 72, true);
  m_playRect = QRect(w - 104, h - 33, 24, 24);
  image(Play, m_playing ? "btnTreatmentStop" : "btnTreatmentPlay", w - 104, true);
  m_prevRect = QRect(w - 136, h - 33, 24, 24);
  image(Prev, "btnTreatmentPrev", w - 136, true);
  text(QRectF(w - 184, h - 33, 40, 26), QString("%1/%2").arg(m_currentStep).arg(m_totalStep), Qt::white, PixelFont(11));
  painter.setBrush(kTrack);
  painter.drawRoundedRect(QRectF(136, h - 22, w - 328, 4), 2, 2);
  // Covers the full 40 pixels of the bar's height, so a press above or below the 4 pixel line also
  // counts as on the track.
  m_trackArea = QRectF(136, h - 40, w - 328, 40);

  const double u = Unit();
  if (m_currentStep != 0) {
    painter.setBrush(kProgress);
    // At the last stage the filled part reaches the end of the track, so both of its ends are
    // rounded.
    if (m_currentStep == m_totalStep) {
      painter.drawRoundedRect(QRectF(136, h - 22, static_cast<int>(m_totalStep * u), 4), 2, 2);
    } else {
      QPainterPath progress;
      // Starts 2 pixels in to leave room for the round left cap and ends square exactly at the
      // current stage. With 30 pixels per stage, stage 5 gives 138 + 148 = 286, the same as
      // StageX(5).
      progress.addRect(QRectF(138, h - 22, m_currentStep * u - 2, 4));
      progress.moveTo(138, h - 22);
      progress.arcTo(QRectF(136, h - 22, 4, 4), 90, 180);
      progress.setFillRule(Qt::WindingFill);
      painter.fillPath(progress, kProgress);
    }
  }

  for (const PlayBarNode& node : m_nodes) {
    // SetNodes accepts stage 0 although NodesFromStepMap leaves it out, so it is skipped here too.
    if (node.step == 0) continue;
    const QRectF flag = FlagRect(node.step);
    const QImage& picture = m_flags[node.selected ? 2 : node.hover ? 1 : 0];
    painter.drawImage(flag.toAlignedRect(), picture);
    text(QRectF(flag.left(), h - 18, 24, 14), QString::number(node.step), kStageNumber, PixelFont(10));
  }

  if (m_showAddNode && !HasNodeAt(m_currentStep)) {
    // The place is recorded only when the button is drawn, and it moves with the current step.
    m_addNodeRect = FlagRect(m_currentStep);
    const QPixmap& pixmap =
        m_images[m_hover[AddNodeButton] ? "btnTreatmentAddNode_hover" : "btnTreatmentAddNode_normal"];
    painter.drawPixmap(m_addNodeRect.toAlignedRect(), pixmap);
    text(QRectF(m_addNodeRect.left(), h - 18, 24, 14), QString::number(m_currentStep), kStageNumber, PixelFont(10));
  }

  if (m_dragging && !m_handle.isNull()) {
    const int pw = m_handle.width(), ph = m_handle.height();
    painter.drawPixmap(
        QRectF(StageX(m_currentStep) - (pw / 2) / m_scale, h - 22 - (ph / 2) / m_scale, pw / m_scale, ph / m_scale),
        m_handle, QRectF(0, 0, pw, ph));
  }
  if (m_hoverLabelShown) {
    QFont font("微软雅黑");
    // The size shrinks as the scale grows: 1.5 gives 6 points. Qt needs a point size above zero,
    // hence the lower limit of 1.
    font.setPointSize(std::max(1, static_cast<int>(10 / m_scale)));
    // Follows the stage under the pointer, while the handle stays at m_currentStep until the
    // requested step is set.
    text(QRectF(StageX(m_hoverStep) - 25, h - 40, 50, 50), QString::number(m_hoverStep), Qt::white, font,
         Qt::AlignHCenter | Qt::AlignTop);
  }
}
