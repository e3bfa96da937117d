// The walk itself, its invariants, the cases, the windows and the server.
#include "tests/action_walker.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QMutex>
#include <QMutexLocker>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <vtkActor.h>
#include <vtkActorCollection.h>
#include <vtkCell.h>
#include <vtkCellPicker.h>
#include <vtkMapper.h>
#include <vtkMatrix4x4.h>
#include <vtkStaticCellLocator.h>
#include <vtkFollower.h>
#include <vtkPolyData.h>
#include <vtkProp.h>
#include <vtkPropCollection.h>
#include <vtkRenderWindow.h>
#include <vtkRendererCollection.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <iostream>
#include <sstream>
#include <streambuf>

#if defined(__SANITIZE_ADDRESS__)
// The runtime's own count of live heap bytes (GCC ships no sanitizer headers).
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#elif defined(__linux__)
#include <malloc.h>
#endif
#if defined(__linux__)
#include <sys/resource.h>
#endif

#include "ActionManager.h"
#include "wizard/UndoAndRedoWidget.h"
#include "wizard/ViewpointControlWidget.h"
#include "wizard/WizardPanelHost.h"
#include "MainWindow.h"
#include "MainWindowFramelessWindow.h"
#include "MainWindowTitleBar.h"
#include "attachment/AttachmentFB.h"
#include "attachment/IprObject.h"
#include "attachment/SetIprFB.h"
#include "cases/DlgCaseStageAdjustList.h"
#include "cases/PatientListFramelessWindow.h"
#include "cases/PatientListModel.h"
#include "cases/PatientListWidget.h"
#include "attachment/AttachmentAxisObject.h"
#include "core/ArchAxisObject.h"
#include "core/AxisObjectBase.h"
#include "core/ToothAxisObject.h"
#include "core/FunctionBlockManager.h"
#include "core/MolvraData.h"
#include "core/RenderWindowManager.h"
#include "movement/MoveArchFB.h"
#include "movement/MoveToothFB.h"
#include "net/LoginDialog.h"
#include "net/LoginFramelessWidget.h"
#include "net/MainPageDialog.h"
#include "net/MainPageFramelessWidget.h"
#include "net/NetworkRequestFrame.h"
#include "plan/TreatmentPlanFB.h"
#include "tests/support/InteractorEvents.h"
#include "tests/support/TestOutput.h"
#include "widgets/EventRelayWidgets.h"

using road::Blocks;
using road::Data;
using road::View3d;
namespace mt = molvra::test;

// ------------------------------------------------------------ error lines

struct ErrorLines::State : std::streambuf {
  std::streambuf* passOn = nullptr;
  QtMessageHandler previous = nullptr;
  QMutex mutex;
  std::string line;
  QStringList lines;

  void Add(char c) {
    if (c != '\n') {
      line += c;
      return;
    }
    if (line.rfind("[ERR]", 0) == 0) lines << QString::fromStdString(line);
    line.clear();
  }
  int overflow(int c) override {
    QMutexLocker lock(&mutex);
    if (c == EOF) return passOn->pubsync() == 0 ? 0 : EOF;
    Add(static_cast<char>(c));
    return passOn->sputc(static_cast<char>(c));
  }
  std::streamsize xsputn(const char* s, std::streamsize n) override {
    QMutexLocker lock(&mutex);
    for (std::streamsize k = 0; k < n; ++k) Add(s[k]);
    return passOn->sputn(s, n);
  }
  int sync() override {
    QMutexLocker lock(&mutex);
    return passOn->pubsync();
  }
};

namespace {
ErrorLines::State* g_errorLines = nullptr;
}

ErrorLines::ErrorLines() : m_state(std::make_unique<State>()) {
  g_errorLines = m_state.get();
  m_state->passOn = std::cout.rdbuf(m_state.get());
  m_state->previous =
      qInstallMessageHandler([](QtMsgType type, const QMessageLogContext& context, const QString& text) {
        if (State* state = g_errorLines) {
          if (type == QtCriticalMsg || type == QtFatalMsg) {
            QMutexLocker lock(&state->mutex);
            state->lines << "critical: " + text;
          }
          if (state->previous) state->previous(type, context, text);
        }
      });
}

ErrorLines::~ErrorLines() {
  qInstallMessageHandler(m_state->previous);
  std::cout.flush();
  std::cout.rdbuf(m_state->passOn);
  g_errorLines = nullptr;
}

QStringList ErrorLines::Take() {
  QMutexLocker lock(&m_state->mutex);
  QStringList lines;
  lines.swap(m_state->lines);
  return lines;
}

// ------------------------------------------------------------ figures

namespace {

double LiveHeapMb() {
#if defined(__SANITIZE_ADDRESS__)
  return __sanitizer_get_current_allocated_bytes() / 1048576.0;
#elif defined(__linux__)
  const struct mallinfo2 m = mallinfo2();
  return (m.uordblks + m.hblkhd) / 1048576.0;
#else
  return -1;
#endif
}

long PeakRssKb() {
#if defined(__linux__)
  struct rusage usage {};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
#else
  return 0;
#endif
}

// The sample cases of the demo store and how often the walk opens each.
struct WalkCase {
  const char* alias;
  const char* id;
  double weight;
};
const WalkCase kCases[] = {{"MV-2002", "2002", 6},  {"MV-2001", "2001", 2}, {"MV-1001", "1001", 1},
                           {"MV-1002", "1002", 1},  {"MV-1003", "1003", 1}, {"MV-1005", "1005", 1},
                           {"MV-1004", "1004", 0.5}};

}  // namespace

// ------------------------------------------------------------ set-up

void ActionWalkTest::SetUp() {
  // The server starts with an empty script, so that phases can be played
  // into the walk by rewriting it.
  m_serverScript = R"({"rules":[]})";
  RoadFixture::SetUp();
  // A dropped connection is only noticed when the reply's idle limit runs
  // out (a minute for each try of an upload): shorter limits keep the walk
  // moving, well above the slow server's delays.
  NetworkRequestFrame::SetRequestTimeoutMs(15000);
  NetworkRequestFrame::SetContentTimeoutMs(15000);
  m_errors = std::make_unique<ErrorLines>();
  // Faults the walk found that are not mended yet: each is counted, printed
  // with the walk's figures and walked past, so that the walk goes on to
  // find the next.
  m_knownFaults = {
      {"the live heap at the case list creeps up over a long walk (some action holds memory past its case)",
       "^the memory after returning to the list must stay within 10 % of the first return: "},
  };
}

void ActionWalkTest::TearDown() {
  NetworkRequestFrame::SetRequestTimeoutMs(60000);
  NetworkRequestFrame::SetContentTimeoutMs(60000);
  m_errors.reset();
  RoadFixture::TearDown();
}

// ------------------------------------------------------------ the walk

int ActionWalkTest::Pick(int size) {
  return size <= 1 ? 0 : static_cast<int>(std::uniform_int_distribution<int>(0, size - 1)(m_random));
}

double ActionWalkTest::Uniform(double low, double high) {
  return std::uniform_real_distribution<double>(low, high)(m_random);
}

bool ActionWalkTest::Chance(double p) { return Uniform(0, 1) < p; }

void ActionWalkTest::Note(const std::string& words) {
  m_note = words;
  std::cout << "walk " << m_number << ": " << words << std::endl;
}

void ActionWalkTest::Expect(const QString& pattern) { m_expected << pattern; }

void ActionWalkTest::PrintActions() const {
  std::ostringstream out;
  out << "the actions that led here (seed " << m_seed << "):\n";
  for (const QString& line : m_log) out << "  " << line.toStdString() << "\n";
  std::cout << out.str() << std::flush;
}

void ActionWalkTest::SaveScreens(const std::string& name) const {
  QWidget* shown = WindowAt(Where());
  if (!shown) return;
  QDir().mkpath(QString::fromStdString(mt::OutputDir()) + "/walk");
  Shot(shown, QString::fromStdString("../walk/" + m_test + "-" + name));
}

bool ActionWalkTest::Disabled(const char* action) const {
  for (const KnownFault& known : m_knownFaults)
    if (known.action && std::string(known.action) == action) return true;
  return false;
}

bool ActionWalkTest::Report(const std::string& what) {
  const QString words = QString::fromStdString(what);
  for (const KnownFault& known : m_knownFaults)
    if (QRegularExpression(known.pattern).match(words).hasMatch()) {
      if (m_figures.known[known.name]++ == 0)
        std::cout << "walk " << m_number << ": known fault \"" << known.name << "\" (seed " << m_seed << "): " << what
                  << std::endl;
      return true;
    }
  PrintActions();
  SaveScreens("action-" + std::to_string(m_number));
  ADD_FAILURE() << "action " << m_number << " (" << m_note << "): " << what << "\nreplay: MOLVRA_WALK_SEED=" << m_seed
                << " MOLVRA_WALK_ACTIONS=" << m_planned << " app_tests --gtest_filter=ActionWalkTest." << m_test;
  return false;
}

void ActionWalkTest::Walk(std::uint64_t seed, int actions, const char* test) {
  m_seed = seed;
  m_random.seed(seed);
  m_test = test;
  m_planned = actions;
  std::cout << "walk: seed " << seed << ", " << actions << " actions; replay: MOLVRA_WALK_SEED=" << seed
            << " MOLVRA_WALK_ACTIONS=" << actions << " app_tests --gtest_filter=ActionWalkTest." << test << std::endl;
  ASSERT_TRUE(SignIn()) << BoxTexts().join(" | ").toStdString();
  m_signedIn = true;
  m_boxesSeen = m_boxes.size();
  m_errors->Take();
  const std::vector<Action> table = Actions();
  QElapsedTimer clock;
  clock.start();
  for (int n = 1; n <= actions; ++n)
    if (!Step(n, table)) break;
  m_figures.minutes = clock.elapsed() / 60000.0;
  m_figures.peakRssKb = PeakRssKb();
  SetPhase(Phase::kNormal);
  std::ostringstream out;
  out << "walk figures: seed " << seed << ", " << m_figures.done << " actions done (" << m_figures.skipped
      << " skipped) in " << m_figures.minutes << " min, "
      << (m_figures.minutes > 0 ? m_figures.done / m_figures.minutes : 0) << " actions per minute, peak memory "
      << m_figures.peakRssKb / 1024 << " MB; live heap at the list (MB):";
  for (double mb : m_figures.listReturnsMb) out << " " << static_cast<int>(mb);
  for (const auto& [name, count] : m_figures.known) out << "\n  known fault seen " << count << " times: " << name;
  std::cout << out.str() << std::endl;
}

bool ActionWalkTest::Step(int number, const std::vector<Action>& actions) {
  m_number = number;
  std::vector<const Action*> possible;
  double total = 0;
  for (const Action& action : actions)
    if (!Disabled(action.name) && action.possible()) {
      possible.push_back(&action);
      total += action.weight;
    }
  if (possible.empty()) return Report("no action is possible");
  double at = Uniform(0, total);
  const Action* chosen = possible.back();
  for (const Action* action : possible) {
    if (at < action->weight) {
      chosen = action;
      break;
    }
    at -= action->weight;
  }
  m_note = chosen->name;
  m_expected.clear();
  // What a failing server may make the program say and log.
  if (m_phase == Phase::kFailing) {
    Expect("(?i)fail|error|network|connection|closed|server busy|upload|synchroni");
  } else if (m_phase == Phase::kOversized) {
    Expect("(?i)too (large|big|long)|size|bound|exceed");
  }
  m_justClosed = false;
  QElapsedTimer took;
  took.start();
  m_actionScope = std::make_unique<QObject>();
  Refocus();
  const Outcome outcome = chosen->run();
  m_actionScope.reset();
  const qint64 ms = took.elapsed();
  m_log << QString("%1 %2%3")
               .arg(number)
               .arg(QString::fromStdString(m_note))
               .arg(outcome.kind == Outcome::kSkipped ? QString(" (skipped: %1)").arg(outcome.what.c_str()) : "");
  std::cout << "walk " << number << " took " << ms << " ms" << std::endl;
  if (outcome.kind == Outcome::kSkipped) {
    ++m_figures.skipped;
  } else {
    ++m_figures.done;
  }
  if (outcome.kind == Outcome::kBroken && !Report(outcome.what)) return false;
  if (::testing::Test::HasFailure()) {
    PrintActions();
    return false;
  }
  took.restart();
  CheckInvariants();
  std::cout << "walk " << number << ": the invariants took " << took.elapsed() << " ms" << std::endl;
  return !::testing::Test::HasFailure();
}

// ------------------------------------------------------------ where

void ActionWalkTest::During(std::function<bool()> ready, std::function<void()> act) {
  When(std::move(ready), std::move(act), m_actionScope.get());
}

bool ActionWalkTest::SeenAt(vtkActor* actor, vtkRenderer* renderer, int& x, int& y) {
  auto meshOf = [](vtkActor* a) {
    return a && a->GetMapper() ? vtkPolyData::SafeDownCast(a->GetMapper()->GetInput()) : nullptr;
  };
  vtkPolyData* mesh = meshOf(actor);
  if (!mesh || mesh->GetNumberOfCells() == 0 || !renderer) return false;
  m_locators.erase(std::remove_if(m_locators.begin(), m_locators.end(), [](const Locator& l) { return !l.mesh; }),
                   m_locators.end());
  auto picker = vtkSmartPointer<vtkCellPicker>::New();
  picker->SetTolerance(0.0005);
  vtkActorCollection* actors = renderer->GetActors();
  actors->InitTraversal();
  while (vtkActor* other = actors->GetNextActor()) {
    vtkPolyData* m = meshOf(other);
    if (!m || !other->GetVisibility() || m->GetNumberOfCells() < 2000) continue;
    auto found = std::find_if(m_locators.begin(), m_locators.end(), [m](const Locator& l) { return l.mesh == m; });
    if (found == m_locators.end()) found = m_locators.insert(m_locators.end(), Locator{m, 0, nullptr});
    if (!found->locator || found->built != m->GetMTime()) {
      auto locator = vtkSmartPointer<vtkStaticCellLocator>::New();
      locator->SetDataSet(m);
      locator->BuildLocator();
      found->locator = locator;
      found->built = m->GetMTime();
    }
    picker->AddLocator(found->locator);
  }
  return mt::WhereShown(actor, renderer, x, y, picker);
}

QWidget* ActionWalkTest::WindowAt(Place place) const {
  switch (place) {
    case Place::kWorkbench:
      return Frame();
    case Place::kList:
      return Home()->GetPatientListWindow();
    case Place::kHome:
      return m_login->GetLoginDialog()->GetMainPage();
    case Place::kNowhere:
      break;
  }
  return nullptr;
}

// The test display has no window manager: when the focused window hides (a
// sync's progress, a box), the X server leaves the focus with no window, and
// the deactivation that follows a moment later closes whatever popup shows
// by then (the plan type choice closed itself as it showed). On a desktop
// the window manager hands the focus on, and the user's click activates the
// window clicked.
void ActionWalkTest::Refocus(int timeoutMs) {
  QWidget* window = WindowAt(Where());
  if (!window || QApplication::activeModalWidget() || QApplication::activePopupWidget()) return;
  window = window->window();
  auto active = [window] {
    return QApplication::activeWindow() == window && QGuiApplication::applicationState() == Qt::ApplicationActive;
  };
  if (active()) return;
  // Without a window manager the X server drops a focus request stamped
  // before the last focus change (a grab ended, a window hid), and under
  // load the answer takes seconds: the request is made again while the
  // walk waits for the window to be active.
  QElapsedTimer asked;
  window->activateWindow();
  asked.start();
  const bool done = QTest::qWaitFor(
      [&] {
        if (active()) return true;
        if (asked.elapsed() > 1000) {
          window->activateWindow();
          asked.restart();
        }
        return false;
      },
      timeoutMs);
  if (!done)
    std::cout << "walk " << m_number << ": " << window->metaObject()->className()
              << " did not become the active window within " << timeoutMs << " ms" << std::endl;
}

ActionWalkTest::Place ActionWalkTest::Where() const {
  if (Frame() && Frame()->isVisible()) return Place::kWorkbench;
  if (Home() && Home()->GetPatientListWindow() && Home()->GetPatientListWindow()->isVisible()) return Place::kList;
  if (m_login->GetLoginDialog()->GetMainPage() && m_login->GetLoginDialog()->GetMainPage()->isVisible())
    return Place::kHome;
  return Place::kNowhere;
}

bool ActionWalkTest::InDesign() const {
  return Where() == Place::kWorkbench && !m_openCase.isEmpty() && Blocks()->GetOperateStep() == 16;
}

bool ActionWalkTest::InPreparation() const {
  return Where() == Place::kWorkbench && !m_openCase.isEmpty() && Blocks()->GetOperateStep() < 16;
}

// ------------------------------------------------------------ invariants

std::vector<std::pair<std::string, vtkRenderer*>> ActionWalkTest::Renderers() const {
  RenderWindowManager* view = View3d();
  std::vector<std::pair<std::string, vtkRenderer*>> all = mt::NamedRenderers(view);
  // Renderers of the window that no getter names.
  if (vtkRenderWindow* window = view->GetRenderWindow()) {
    vtkRendererCollection* renderers = window->GetRenderers();
    renderers->InitTraversal();
    int k = 0;
    while (vtkRenderer* renderer = renderers->GetNextItem()) {
      ++k;
      if (std::none_of(all.begin(), all.end(), [&](const auto& known) { return known.second == renderer; }))
        all.emplace_back("window's renderer " + std::to_string(k), renderer);
    }
  }
  return all;
}

std::string ActionWalkTest::RendererHolding(vtkProp* prop) const {
  for (const auto& [name, renderer] : Renderers())
    if (renderer->HasViewProp(prop)) return name;
  return std::string();
}

void ActionWalkTest::RememberClosedCase() {
  const mt::CaseDigest digest = mt::CaseDigest::Take(*Blocks());
  for (const vtkWeakPointer<vtkProp>& prop : digest.CaseProps())
    if (prop) m_closedProps.push_back({m_openCase, digest.NameOf(prop), prop});
  for (const auto& [name, mesh] : digest.CaseMeshes())
    if (mesh) m_closedMeshes.push_back({m_openCase, name, mesh});
}

void ActionWalkTest::CheckClosedCases() {
  // Once the case is closed and the deferred deletions ran, nothing holds
  // its meshes: whatever still does keeps a closed case in memory.
  if (m_justClosed) {
    m_locators.clear();  // the walk's own hold on the case's meshes
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (const ClosedMesh& closed : m_closedMeshes)
      if (closed.mesh && !Report("nothing may hold a closed case's meshes: " + closed.name + " of the closed case " +
                                 closed.caseId.toStdString() + " is still held (" +
                                 std::to_string(closed.mesh->GetReferenceCount()) + " references)"))
        return;
    m_closedMeshes.clear();
  }
  m_closedProps.erase(std::remove_if(m_closedProps.begin(), m_closedProps.end(),
                                     [](const ClosedProp& closed) { return closed.prop == nullptr; }),
                      m_closedProps.end());
  for (const ClosedProp& closed : m_closedProps) {
    const std::string holder = RendererHolding(closed.prop);
    if (holder.empty()) continue;
    // The same case open again may show its own objects once more.
    if (closed.caseId == m_openCase) continue;
    if (!Report("nothing of a closed case may stay in a renderer: " + closed.name + " of the closed case " +
                closed.caseId.toStdString() + " is in the " + holder + " renderer"))
      return;
  }
}

void ActionWalkTest::CheckAids() {
  if (Where() != Place::kWorkbench) return;
  View3d()->GetRenderWindow()->Render();
  struct Aid {
    std::string name;
    vtkProp* prop;
    AxisObjectBase* handle;  // the handle whose picker must find the part
    vtkRenderer* renderer;   // where the block picks it
  };
  std::vector<Aid> aids;
  auto addHandle = [&](const std::string& name, AxisObjectBase* handle) {
    if (!handle) return;
    for (const auto& [id, part] : handle->GetParts())
      aids.push_back({name + " part " + std::to_string(id), part, handle, View3d()->GetMaskRenderer()});
  };
  MoveToothFB* mover = road::Mover();
  if (mover && mover->GetIsFBOpened()) {
    addHandle("the tooth handle", mover->GetToothAxisObject());
    aids.push_back({"the drag ruler", mover->GetRulerActor(), nullptr, nullptr});
    aids.push_back({"the drag marker", mover->GetMoveMarkerActor(), nullptr, nullptr});
    aids.push_back({"the drag read-out", mover->GetMoveValueActor(), nullptr, nullptr});
  }
  auto* jaws = dynamic_cast<MoveArchFB*>(Blocks()->GetFunctionBlock(FB_MOVE_ARCH));
  if (jaws && jaws->GetIsFBOpened()) addHandle("the jaw handle", jaws->GetArchAxisObject());
  AttachmentFB* attachments = road::Attachments();
  if (attachments && attachments->GetIsFBOpened())
    addHandle("the attachment handle", attachments->GetAttachmentAxisObject());
  SetIprFB* ipr = road::Ipr();
  if (ipr && ipr->GetIsFBOpened())
    for (const auto& [id, label] : ipr->GetIprObjects())
      if (label && label->GetVisible()) {
        const std::string l = "the IPR label of tooth " + std::to_string(ToothIDToFDI(id));
        aids.push_back({l, label->GetTextActor(), nullptr, nullptr});
        aids.push_back({l + " (up arrow)", label->GetUpTriangleActor(), nullptr, nullptr});
      }
  // Pickable while shown: where a shown part is drawn, the block's own
  // picker finds the handle. A part seen edge-on is drawn as a line that an
  // exact picker may miss, so one picked part per handle is enough.
  std::map<AxisObjectBase*, std::string> unpicked;
  std::map<AxisObjectBase*, bool> picked;
  for (const Aid& aid : aids) {
    if (!aid.prop || !aid.prop->GetVisibility()) continue;
    const std::string holder = RendererHolding(aid.prop);
    if (holder.empty()) {
      if (!Report("a shown aid must be in a renderer: " + aid.name + " is shown but in no renderer")) return;
      continue;
    }
    if (!aid.handle || picked[aid.handle]) continue;
    auto* actor = vtkActor::SafeDownCast(aid.prop);
    int x = 0, y = 0;
    if (!actor || !SeenAt(actor, aid.renderer, x, y)) continue;
    vtkCellPicker* picker = aid.handle->GetAxisPicker();
    if (picker->Pick(x, y, 0, aid.renderer) && aid.handle->GetPickedPart(picker->GetActor()) >= 0)
      picked[aid.handle] = true;
    else if (!unpicked.count(aid.handle))
      unpicked[aid.handle] = aid.name + " is drawn at " + std::to_string(x) + "," + std::to_string(y);
  }
  for (const auto& [handle, where] : unpicked)
    if (!picked[handle] &&
        !Report("a shown handle must be pickable: " + where + " but its handle's picker finds no part there"))
      return;
}

void ActionWalkTest::CheckBoxesAndErrors() {
  auto expected = [&](const QString& text) {
    for (const QString& pattern : m_expected)
      if (QRegularExpression(pattern).match(text).hasMatch()) return true;
    return false;
  };
  for (int k = m_boxesSeen; k < m_boxes.size(); ++k) {
    const QString text = m_boxes[k].title + ": " + m_boxes[k].content;
    if (!expected(text) && !Report("a box the action did not expect: \"" + text.toStdString() + "\"")) return;
  }
  m_boxesSeen = m_boxes.size();
  for (const QString& line : m_errors->Take())
    if (!expected(line) && !Report("logged at error level: " + line.toStdString())) return;
}

void ActionWalkTest::CheckWindowsAfterClose() {
  if (!m_justClosed) return;
  QStringList left;
  PatientListFramelessWindow* list = Home() ? Home()->GetPatientListWindow() : nullptr;
  for (QWidget* top : QApplication::topLevelWidgets()) {
    if (!top->isVisible() || top == list || top == m_login.get() || top == m_login->GetLoginDialog()->GetMainPage())
      continue;
    if (top->windowType() == Qt::ToolTip || top->inherits("QMenu")) continue;
    left << QString("%1 \"%2\"").arg(top->metaObject()->className(), top->objectName());
  }
  if (!left.isEmpty()) Report("no window of a closed case may be left: " + left.join(", ").toStdString());
}

void ActionWalkTest::CheckMemoryAtList() {
  if (!m_justClosed) return;
  // What the case's windows and blocks let go of is gone once the deferred
  // deletions ran.
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QApplication::processEvents();
  const double mb = LiveHeapMb();
  if (mb < 0) return;
  m_figures.listReturnsMb.push_back(mb);
  // The software GL driver keeps what it compiled and allocated for the
  // process (shaders, buffers of each kind of drawing; about 200 MB at the
  // list): the returns that count come after a designed case and a case
  // from scans were both drawn. What the list holds then still depends on
  // the case just closed (up to some 60 MB that go when the next case
  // opens), so the floor of the last few returns is held to the first
  // return: what a closed case leaves for good raises the floor. What a
  // closed case leaves itself is seen at once by the check on its meshes.
  if (!m_shownDesigned || !m_shownScans) return;
  m_countedReturnsMb.push_back(mb);
  if (m_firstListHeapMb < 0) m_firstListHeapMb = mb;
  constexpr std::size_t kFloorOf = 4;
  if (m_countedReturnsMb.size() < kFloorOf) return;
  const double floor = *std::min_element(m_countedReturnsMb.end() - kFloorOf, m_countedReturnsMb.end());
  if (floor > m_firstListHeapMb * 1.10)
    Report("the memory after returning to the list must stay within 10 % of the first return: the last " +
           std::to_string(kFloorOf) + " returns hold at least " + std::to_string(static_cast<int>(floor)) +
           " MB, the first held " + std::to_string(static_cast<int>(m_firstListHeapMb)) + " MB");
}

void ActionWalkTest::CheckInvariants() {
  if (Where() == Place::kNowhere) {
    if (!Report("a window must be left to act on: none is shown")) return;
    // A known fault left no window: the test's hand brings the home page
    // back so that the walk goes on.
    m_openCase.clear();
    m_login->GetLoginDialog()->GetMainPage()->showWidget();
    QApplication::processEvents();
    m_log << QString("%1 (no window left: the home page shown again)").arg(m_number);
  }
  CheckClosedCases();
  if (::testing::Test::HasFailure()) return;
  CheckAids();
  if (::testing::Test::HasFailure()) return;
  CheckWindowsAfterClose();
  if (::testing::Test::HasFailure()) return;
  CheckMemoryAtList();
  if (::testing::Test::HasFailure()) return;
  CheckBoxesAndErrors();
}

// ------------------------------------------------------------ the server

const char* ActionWalkTest::PhaseName(Phase phase) {
  switch (phase) {
    case Phase::kNormal:
      return "normal";
    case Phase::kSlow:
      return "slow";
    case Phase::kFailing:
      return "failing";
    case Phase::kOversized:
      return "oversized";
  }
  return "?";
}

void ActionWalkTest::SetPhase(Phase phase) {
  static const char* const kScripts[] = {R"({"rules":[]})",
                                         // Every reply late: the program's waits run their loops while the walk
                                         // goes on clicking.
                                         R"({"rules":[{"method":"*","path":"/*","delayMs":700,"passThrough":true}]})",
                                         // A dropped connection during a sync's uploads, and a refused case
                                         // detail on entry.
                                         R"({"rules":[
        {"method":"POST","path":"/objects/upload","drop":true},
        {"method":"GET","path":"/case/caseInfo/getCaseDetail/*","status":500,"body":{"code":500,"msg":"server busy"}}]})",
                                         // Replies past a client's bound on JSON sizes.
                                         R"({"rules":[
        {"method":"GET","path":"/case/client/getCaseMarkup/*","padBytes":9437184,"passThrough":true},
        {"method":"GET","path":"/case/schemeInfo/getSchemeInfoByCaseId/*","padBytes":9437184,"passThrough":true}]})"};
  m_phase = phase;
  ASSERT_TRUE(m_server.SetScript(kScripts[static_cast<int>(phase)])) << m_server.LastError().toStdString();
}

ActionWalkTest::Outcome ActionWalkTest::ServerPhase() {
  // Mostly back to a sound server; now and then slow, failing or oversized.
  const Phase phases[] = {Phase::kNormal, Phase::kNormal, Phase::kSlow, Phase::kFailing, Phase::kOversized};
  Phase next = phases[Pick(5)];
  if (next == m_phase) next = Phase::kNormal;
  Note(std::string("the server turns ") + PhaseName(next));
  SetPhase(next);
  return Done();
}

// ------------------------------------------------------------ cases and windows

ActionWalkTest::Outcome ActionWalkTest::OpenList() {
  Note("home: open the case list");
  auto* button = Home()->findChild<QWidget*>("btnPatientList");
  if (!button || !button->isVisible()) return Broken("the home page shows no case list button");
  // The home page's buttons rest for a moment after each use.
  if (!QTest::qWaitFor([&] { return button->isEnabled(); }, 5000)) return Broken("the case list button stays disabled");
  QTest::mouseClick(button, Qt::LeftButton);
  if (!QTest::qWaitFor([&] { return Where() == Place::kList; }, 20000)) return Broken("the case list did not open");
  return Done();
}

ActionWalkTest::Outcome ActionWalkTest::GoHome() {
  Note("case list: back to the home page");
  PatientListFramelessWindow* list = Home()->GetPatientListWindow();
  auto* button = list ? list->findChild<QWidget*>("returnHomeBtn") : nullptr;
  if (!button || !button->isVisible()) return Broken("the case list shows no home button");
  QTest::mouseClick(button, Qt::LeftButton);
  if (!QTest::qWaitFor([&] { return Where() == Place::kHome; }, 20000)) return Broken("the home page did not show");
  return Done();
}

ActionWalkTest::Outcome ActionWalkTest::OpenCase() {
  double total = 0;
  for (const WalkCase& c : kCases) total += c.weight;
  double at = Uniform(0, total);
  const WalkCase* chosen = &kCases[0];
  for (const WalkCase& c : kCases) {
    if (at < c.weight) {
      chosen = &c;
      break;
    }
    at -= c.weight;
  }
  const bool again = m_saved.count(chosen->id) > 0;
  Note(std::string("case list: open ") + chosen->alias + (again ? " again" : ""));
  PatientListWidget* page = Home()->GetPatientListWindow()->GetPatientListWidget();
  int row = -1;
  if (!QTest::qWaitFor(
          [&] {
            row = page->GetModel()->FindRowByAlias(chosen->alias);
            return row < page->GetModel()->rowCount();
          },
          m_phase == Phase::kSlow ? 30000 : 10000))
    return Broken(std::string("the case list shows no row ") + chosen->alias);
  QTableView* table = page->GetTableView();
  const QModelIndex index = page->GetModel()->index(row, 0);
  table->scrollTo(index);
  const QPoint at2 = table->visualRect(index).center();
  const int boxes = m_boxes.size();
  // A case with earlier designs first lists them: the walk opens the first.
  bool related = false;
  During(
      [&] {
        return QApplication::activeModalWidget() &&
               QApplication::activeModalWidget()->inherits("DlgCaseStageAdjustList");
      },
      [&] {
        auto* dialog = static_cast<DlgCaseStageAdjustList*>(QApplication::activeModalWidget());
        related = true;
        QTableView* rows = dialog->GetTableView();
        if (dialog->GetModel()->rowCount() == 0) {
          dialog->reject();
          return;
        }
        const QModelIndex first = dialog->GetModel()->index(0, 0);
        const QPoint p = rows->visualRect(first).center();
        QTest::mouseClick(rows->viewport(), Qt::LeftButton, Qt::NoModifier, p);
        QTest::mouseDClick(rows->viewport(), Qt::LeftButton, Qt::NoModifier, p);
        if (dialog->isVisible()) dialog->accept();
      });
  if (QString(chosen->id) == "1004") Expect("cannot view 3D data\\.");
  if (QString(chosen->id) == "1003" || QString(chosen->id) == "1005") Expect("^error: ");
  m_openCase = chosen->id;
  QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, at2);
  QTest::mouseDClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, at2);
  // The double click returns once the file list was read: from then on the
  // user sees the download's progress bar, the workbench or a box.
  auto* progress = page->findChild<QProgressBar*>();
  auto answered = [&] {
    return (Workbench() && Workbench()->isVisible()) || m_boxes.size() > boxes || Where() == Place::kNowhere;
  };
  if (!QTest::qWaitFor([&] { return answered() || (progress && progress->isVisible()); }, 1000)) {
    m_openCase.clear();
    return Broken(std::string("the case list opened nothing and said nothing for ") + chosen->alias);
  }
  if (!QTest::qWaitFor(answered, 180000)) {
    m_openCase.clear();
    return Broken(std::string("the workbench did not open ") + chosen->alias + " within three minutes");
  }
  if (Where() != Place::kWorkbench) {
    m_openCase.clear();
    return Done();
  }
  if (Data()->GetCaseId() != chosen->id) {
    const std::string opened = Data()->GetCaseId();
    m_openCase = QString::fromStdString(opened);
    return Broken(std::string("the workbench opened case ") + opened + " for " + chosen->alias);
  }
  (void)related;
  (Blocks()->GetOperateStep() == 16 ? m_shownDesigned : m_shownScans) = true;
  if (again) {
    // What the case's blocks finish on their worker threads (the key points)
    // arrives from the event loop: the case has a few seconds to settle.
    std::string diff;
    QTest::qWaitFor(
        [&] {
          diff = m_saved.at(chosen->id)
                     .FirstDifference(mt::CaseDigest::Take(*Blocks()), m_savedSections.at(chosen->id), "at its close",
                                      "when opened again");
          return diff.empty();
        },
        10000);
    if (!diff.empty()) return Broken("closing and opening a case again must give the case it was saved with: " + diff);
    return ReopenPlans(chosen->id);
  }
  return Done();
}

ActionWalkTest::Outcome ActionWalkTest::BackToList() {
  Note("workbench: back to the case list by the logo");
  auto* frame = Frame();
  SaveForReopen();
  RememberClosedCase();
  QTest::mouseClick(frame->GetTitleBar()->GetLogo(), Qt::LeftButton);
  if (!QTest::qWaitFor([&] { return !frame->isVisible(); }, 60000)) return Broken("the workbench did not close");
  if (!QTest::qWaitFor([&] { return Where() == Place::kList; }, 20000))
    return Broken("the case list did not come back after the workbench closed");
  m_closedCase = m_openCase;
  m_openCase.clear();
  m_justClosed = true;
  return Done();
}

void ActionWalkTest::SaveForReopen() {
  // What the last clicks posted (a stage the strip asked for) runs before
  // the next click, as in the program's own loop; the test's clicks are sent
  // past the queue.
  QApplication::processEvents();
  m_saved[m_openCase] = mt::CaseDigest::Take(*Blocks());
  // The jaws, teeth and gums come back as they were shown at the close, a
  // stage of an open plan too: the case's state file holds them. A case
  // closed before its preparation ended has no case file yet (the end of the
  // segmentation writes it): it opens again as its scans, trimmed and
  // placed, and its preparation starts over from the seeds it kept.
  m_savedSections[m_openCase] = InPreparation() ? mt::kDigestJaws : mt::kDigestSavedCase;
  ShownPlans& shown = m_savedPlans[m_openCase];
  shown = ShownPlans();
  if (TreatmentPlanFB* plans = road::Plans())
    for (ArchType jaw : {kUpperArch, kLowerArch})
      if (plans->GetTreatmentIsOpen(jaw)) {
        shown.stem[jaw] = plans->GetTreatmentName(jaw);
        shown.stage[jaw] = plans->GetCurrentStep(jaw);
      }
}

// ------------------------------------------------------------ nested waits

ActionWalkTest::Outcome ActionWalkTest::HomeDuringListLoad() {
  Note("home: open the case list, and while a load of it waits go home and open it again");
  auto* button = Home()->findChild<QWidget*>("btnPatientList");
  if (!button || !button->isVisible()) return Broken("the home page shows no case list button");
  // The list shows once its first load is in: the wait the user can click
  // in is a later load, the tab's reload.
  if (!QTest::qWaitFor([&] { return button->isEnabled(); }, 5000)) return Broken("the case list button stays disabled");
  QTest::mouseClick(button, Qt::LeftButton);
  if (!QTest::qWaitFor([&] { return Where() == Place::kList; }, 20000)) return Broken("the case list did not open");
  PatientListFramelessWindow* first = Home()->GetPatientListWindow();
  QAbstractButton* tab = nullptr;
  for (QAbstractButton* b : first->GetPatientListWidget()->findChildren<QAbstractButton*>())
    if (b->isCheckable() && b->isChecked() && b->isVisible()) tab = b;
  if (!tab) return Broken("the case list shows no chosen tab");
  bool again = false;
  During([] { return NetworkRequestFrame::GetInstance()->IsWaiting(); },
         [this, first, &again] {
           if (Home()->GetPatientListWindow() != first) return;
           if (auto* home = first->findChild<QWidget*>("returnHomeBtn")) QTest::mouseClick(home, Qt::LeftButton);
           if (auto* open = Home()->findChild<QWidget*>("btnPatientList"); open && open->isVisible()) {
             again = true;
             QTest::mouseClick(open, Qt::LeftButton);
           }
         });
  QTest::mouseClick(tab, Qt::LeftButton);
  if (!QTest::qWaitFor([&] { return again; }, 20000)) return Broken("the tab's reload did not wait on the slow server");
  if (!QTest::qWaitFor([&] { return Where() == Place::kList && Home()->GetPatientListWindow() != first; }, 30000))
    return Broken("the case list did not come back after going home during its load");
  PatientListWidget* page = Home()->GetPatientListWindow()->GetPatientListWidget();
  if (!QTest::qWaitFor([&] { return page->GetModel()->rowCount() > 0; }, 30000))
    return Broken("the second case list shows no rows");
  return Done();
}

ActionWalkTest::Outcome ActionWalkTest::OpenAnotherDuringDownload() {
  PatientListWidget* page = Home()->GetPatientListWindow()->GetPatientListWidget();
  const int first = page->GetModel()->FindRowByAlias("MV-2002");
  const int second = page->GetModel()->FindRowByAlias(Chance(0.5) ? "MV-2001" : "MV-1001");
  Note("case list: open MV-2002, and while it downloads double-click another case");
  if (first >= page->GetModel()->rowCount() || second >= page->GetModel()->rowCount())
    return Skipped("the list does not show both cases");
  QTableView* table = page->GetTableView();
  auto rowAt = [&](int row) { return table->visualRect(page->GetModel()->index(row, 0)).center(); };
  auto* progress = page->findChild<QProgressBar*>();
  During([progress] { return progress && progress->isVisible(); },
         [&] {
           QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, rowAt(second));
           QTest::mouseDClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, rowAt(second));
         });
  const int boxes = m_boxes.size();
  m_openCase = "2002";
  QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, rowAt(first));
  QTest::mouseDClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, rowAt(first));
  if (!QTest::qWaitFor([&] { return (Workbench() && Workbench()->isVisible()) || m_boxes.size() > boxes; }, 1000) &&
      !(progress && progress->isVisible())) {
    m_openCase.clear();
    return Broken("the case list opened nothing and said nothing for MV-2002");
  }
  if (!QTest::qWaitFor([&] { return (Workbench() && Workbench()->isVisible()) || m_boxes.size() > boxes; }, 180000)) {
    m_openCase.clear();
    return Broken("the workbench did not open MV-2002 within three minutes");
  }
  if (Where() != Place::kWorkbench) {
    m_openCase.clear();
    return Done();
  }
  if (Data()->GetCaseId() != "2002") return Broken("the workbench opened case " + Data()->GetCaseId() + " for MV-2002");
  (Blocks()->GetOperateStep() == 16 ? m_shownDesigned : m_shownScans) = true;
  return Done();
}

ActionWalkTest::Outcome ActionWalkTest::ActDuringSync(bool leave) {
  Note(leave ? "synchronise, and while it waits go back to the list"
             : "synchronise, and while it waits turn the view and undo");
  QAction* sync = ActionManager::GetInstance()->GetAction(22);
  // A failed upload leaves the tool on (the box said why): the first click
  // switches it off.
  if (sync->isChecked() && !road::ClickShownTool(22, Frame())) return Skipped("the synchronise tool is not shown");
  bool acted = false;
  During([sync] { return sync->isChecked(); },
         [this, leave, &acted] {
           acted = true;
           if (leave) {
             auto* frame = Frame();
             SaveForReopen();
             RememberClosedCase();
             QTest::mouseClick(frame->GetTitleBar()->GetLogo(), Qt::LeftButton);
             return;
           }
           for (QAbstractButton* button : Workbench()->Wizard()->Viewpoint()->findChildren<QAbstractButton*>())
             if (button->isVisible()) {
               QTest::mouseClick(button, Qt::LeftButton);
               break;
             }
           QTest::mouseClick(Workbench()->Wizard()->UndoRedo()->UndoButton(), Qt::LeftButton);
         });
  const int boxes = m_boxes.size();
  if (!road::ClickShownTool(22, Frame())) return Skipped("the synchronise tool is not shown");
  // The walk's request and reply limits (15 s) end a sync; the bound only
  // catches one that never ends, with room for a loaded sanitized build.
  if (!QTest::qWaitFor([&] { return !sync->isChecked() || m_boxes.size() > boxes; }, 600000))
    return Broken("the sync did not end in 10 minutes");
  if (!acted) return Done();
  if (leave) {
    if (!QTest::qWaitFor([&] { return Where() == Place::kList; }, 30000))
      return Broken("the case list did not come back after the workbench closed during a sync");
    m_closedCase = m_openCase;
    m_openCase.clear();
    m_justClosed = true;
  }
  return Done();
}

// ------------------------------------------------------------ the table

std::vector<ActionWalkTest::Action> ActionWalkTest::Actions() {
  auto at = [this](Place place) { return [this, place] { return Where() == place; }; };
  auto design = [this] { return InDesign(); };
  auto preparation = [this] { return InPreparation(); };
  auto selected = [this] {
    return InDesign() && road::Mover()->GetIsFBOpened() && road::Mover()->GetSelectedToothId() != kNoTooth;
  };
  auto planned = [this] { return InDesign() && road::Plans()->GetTreatmentIsOpen(kBothArch); };
  auto attached = [this] { return InDesign() && road::AttachmentCount() > 0; };
  return {
      {"open a case", 10, at(Place::kList), [this] { return OpenCase(); }},
      {"home", 1, at(Place::kList), [this] { return GoHome(); }},
      {"case list", 3, at(Place::kHome), [this] { return OpenList(); }},
      {"back to the list", 2.5, at(Place::kWorkbench), [this] { return BackToList(); }},
      {"server phase", 1.5, [] { return true; }, [this] { return ServerPhase(); }},
      {"home during a slow list load", 1, [this] { return Where() == Place::kHome && m_phase == Phase::kSlow; },
       [this] { return HomeDuringListLoad(); }},
      {"another case during a slow download", 1.5,
       [this] { return Where() == Place::kList && m_phase == Phase::kSlow; },
       [this] { return OpenAnotherDuringDownload(); }},
      {"clicks during a slow sync", 1.5, [this] { return InDesign() && m_phase == Phase::kSlow; },
       [this] { return ActDuringSync(false); }},
      {"back to the list during a slow sync", 1, [this] { return InDesign() && m_phase == Phase::kSlow; },
       [this] { return ActDuringSync(true); }},
      {"wizard next", 5, preparation, [this] { return WizardStep(true); }},
      {"wizard back", 1.5, preparation, [this] { return WizardStep(false); }},
      {"trim undo redo", 0.5, preparation, [this] { return TrimUndoRedo(); }},
      {"select a tooth", 6, design, [this] { return SelectTooth(); }},
      {"drag the handle", 6, selected, [this] { return DragToothHandle(); }},
      {"arrow key", 4, selected, [this] { return ArrowKey(); }},
      {"typed value", 3, selected, [this] { return TypedValue(); }},
      {"undo", 2.5, design, [this] { return Undo(); }},
      {"redo", 2, design, [this] { return Redo(); }},
      {"undo then redo", 2, design, [this] { return UndoThenRedo(); }},
      {"view button", 3, design, [this] { return ViewButton(); }},
      {"tool on or off", 4, design, [this] { return ToggleTool(); }},
      {"move a jaw", 2, design, [this] { return MoveJaw(); }},
      {"staging", 2.5, design, [this] { return Staging(); }},
      {"play stages", 3, planned, [this] { return PlayStages(); }},
      {"add an attachment", 2.5, design, [this] { return AddAttachment(); }},
      {"remove an attachment", 1.5, attached, [this] { return RemoveAttachment(); }},
      {"IPR arrow", 2, planned, [this] { return IprArrow(); }},
      {"plan list", 2.5, design, [this] { return PlanList(); }},
      {"export print models", 0.6, planned, [this] { return ExportPrintModels(); }},
      {"export a video", 0.4, planned, [this] { return ExportVideo(); }},
      {"synchronise", 1, design, [this] { return Synchronise(); }},
  };
}
