#pragma once

// A seeded random walk of a user's long session through the program's own
// windows and blocks, driven as the whole-road test drives them: cases opened
// from the list one after another and again, wizard steps forward and back,
// teeth selected and moved by handle, keys and typed values, undo and redo,
// jaws moved, attachments and IPR, plans made, closed, reloaded and deleted,
// stages played, exports, synchronising, home and back, with the scripted
// case server slow or failing for stretches of the walk. After every action
// the invariants are checked; a broken one names the action number and what
// broke, and the walk prints the command that replays it.
//
// Replay: MOLVRA_WALK_SEED=<seed> [MOLVRA_WALK_ACTIONS=<n>] app_tests --gtest_filter=ActionWalkTest.<test>
#include <QObject>
#include <QString>
#include <QStringList>

#include <vtkSmartPointer.h>
#include <vtkWeakPointer.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "tests/road_fixture.h"
#include "tests/support/CaseDigest.h"

class QWidget;
class vtkAbstractCellLocator;
class vtkPolyData;
class vtkProp;

// The program's error-level lines (the library's "[ERR]" lines on standard
// output, Qt's critical and fatal messages) while it lives; everything is
// still passed on to where it went before.
class ErrorLines {
 public:
  ErrorLines();
  ~ErrorLines();
  ErrorLines(const ErrorLines&) = delete;
  ErrorLines& operator=(const ErrorLines&) = delete;
  // The lines since the last call.
  QStringList Take();

  struct State;

 private:
  std::unique_ptr<State> m_state;
};

class ActionWalkTest : public RoadFixture {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Signs in and walks `actions` actions from `seed`. `test` is the test's
  // name for the replay command.
  void Walk(std::uint64_t seed, int actions, const char* test);

  // ---- the walk's figures, printed at its end ----
  struct Figures {
    int done = 0;
    int skipped = 0;
    double minutes = 0;
    long peakRssKb = 0;
    std::vector<double> listReturnsMb;  // live heap at each return to the list
    std::map<std::string, int> known;   // known faults seen, by name
  };
  const Figures& GetFigures() const { return m_figures; }

 private:
  enum class Place { kHome, kList, kWorkbench, kNowhere };
  enum class Phase { kNormal, kSlow, kFailing, kOversized };

  // What an action did: done, not possible just now (nothing is counted), or
  // broken with the reason in words.
  struct Outcome {
    enum Kind { kDone, kSkipped, kBroken } kind = kDone;
    std::string what;
  };
  static Outcome Done() { return {}; }
  static Outcome Skipped(std::string why) { return {Outcome::kSkipped, std::move(why)}; }
  static Outcome Broken(std::string what) { return {Outcome::kBroken, std::move(what)}; }

  struct Action {
    const char* name;
    double weight;
    std::function<bool()> possible;
    std::function<Outcome()> run;
  };

  // A fault the walker finds that another change is mending: seen, counted
  // and walked past until that change is in.
  struct KnownFault {
    const char* name;
    const char* pattern;  // regular expression over the broken invariant's words
    // An action the fault would end the process in (a use after free): it
    // is not walked until the mend is in.
    const char* action = nullptr;
  };

  // ---- the walk ----
  std::vector<Action> Actions();
  bool Step(int number, const std::vector<Action>& actions);
  // Records the action's words for the log and the replay.
  void Note(const std::string& words);
  // Box texts and error lines this action may show.
  void Expect(const QString& pattern);
  // False when the walk must stop: the broken invariant is no known fault.
  bool Report(const std::string& what);
  void PrintActions() const;
  // The windows as the user sees them, into test-output/walk/.
  void SaveScreens(const std::string& name) const;
  bool Disabled(const char* action) const;
  int Pick(int size);
  double Uniform(double low, double high);
  bool Chance(double p);

  // ---- where the user is ----
  Place Where() const;
  QWidget* WindowAt(Place place) const;
  // Gives the focus to the window the next click goes to, as a user's
  // click (and any window manager) would: at the start of each action, and
  // before a click that shows a popup (there with a long bound). Waits until
  // that window is active, up to `timeoutMs`.
  void Refocus(int timeoutMs = 5000);
  bool InDesign() const;
  bool InPreparation() const;
  QString OpenCaseId() const { return m_openCase; }

  // ---- the invariants ----
  void CheckInvariants();
  void CheckClosedCases();
  void CheckAids();
  void CheckBoxesAndErrors();
  void CheckWindowsAfterClose();
  void CheckMemoryAtList();
  // The case's props, weakly: none may be in a renderer once it closed.
  void RememberClosedCase();
  std::vector<std::pair<std::string, vtkRenderer*>> Renderers() const;
  std::string RendererHolding(vtkProp* prop) const;

  // ---- the server ----
  void SetPhase(Phase phase);
  static const char* PhaseName(Phase phase);

  // ---- actions: cases and windows ----
  Outcome OpenCase();
  Outcome BackToList();
  Outcome GoHome();
  Outcome OpenList();
  Outcome ServerPhase();
  // Clicks while a slow server call waits in its local event loop.
  Outcome HomeDuringListLoad();
  Outcome OpenAnotherDuringDownload();
  Outcome ActDuringSync(bool leave);
  // ---- actions: preparation ----
  Outcome WizardStep(bool forward);
  Outcome TrimUndoRedo();
  // ---- actions: design ----
  Outcome SelectTooth();
  Outcome DragToothHandle();
  Outcome ArrowKey();
  Outcome TypedValue();
  Outcome Undo();
  Outcome Redo();
  Outcome UndoThenRedo();
  Outcome ViewButton();
  Outcome ToggleTool();
  Outcome MoveJaw();
  Outcome Staging();
  Outcome PlayStages();
  Outcome AddAttachment();
  Outcome RemoveAttachment();
  Outcome IprArrow();
  Outcome PlanList();
  Outcome ExportPrintModels();
  Outcome ExportVideo();
  Outcome Synchronise();

  // Where the actor shows, as WhereShown finds it, with the renderer's
  // meshes searched through cell locators kept while their meshes stay
  // unchanged: a plain pick tests every cell of both scans.
  bool SeenAt(vtkActor* actor, vtkRenderer* renderer, int& x, int& y);
  struct Locator {
    vtkWeakPointer<vtkPolyData> mesh;
    unsigned long built = 0;  // the mesh's modification time when built
    vtkSmartPointer<vtkAbstractCellLocator> locator;
  };
  std::vector<Locator> m_locators;

  // Helpers of the design actions.
  std::vector<ToothID> TeethInSight();
  // As When, but for this action only: what did not happen by its end is
  // dropped with it, so that no later window is answered by it.
  void During(std::function<bool()> ready, std::function<void()> act);
  std::unique_ptr<QObject> m_actionScope;
  // The tool's shown button clicked; false when none is shown.
  bool TryTool(int actionId);
  // Waits until `done` holds or a box shows after the first `boxes`
  // (counted before the click: a box may show inside it); false on timeout.
  bool WaitOrBox(const std::function<bool()>& done, int timeoutMs, int boxes);

  std::mt19937_64 m_random;
  std::uint64_t m_seed = 0;
  std::string m_test;
  int m_planned = 0;
  int m_number = 0;
  std::string m_note;
  QStringList m_expected;
  QStringList m_log;
  std::unique_ptr<ErrorLines> m_errors;
  int m_boxesSeen = 0;
  Phase m_phase = Phase::kNormal;
  bool m_signedIn = false;
  QString m_openCase;  // case id of the open case, empty at home or the list
  bool m_justClosed = false;
  std::map<QString, molvra::test::CaseDigest> m_saved;  // case id -> digest at its close
  // The sections a reopened case must give again.
  std::map<QString, unsigned> m_savedSections;
  void SaveForReopen();
  // The plans a case showed at its close (file stem and stage per jaw, empty
  // where none was open): a reopened case opens them again from the plan list
  // and shows those stages, and its plans, attachments and IPR must be what
  // they were at the close.
  struct ShownPlans {
    std::string stem[2];
    int stage[2] = {-1, -1};
  };
  std::map<QString, ShownPlans> m_savedPlans;
  Outcome ReopenPlans(const QString& caseId);
  struct ClosedProp {
    QString caseId;
    std::string name;
    vtkWeakPointer<vtkProp> prop;
  };
  std::vector<ClosedProp> m_closedProps;
  struct ClosedMesh {
    QString caseId;
    std::string name;
    vtkWeakPointer<vtkPolyData> mesh;
  };
  std::vector<ClosedMesh> m_closedMeshes;
  // The live heap at the returns to the list that count, and at the first.
  std::vector<double> m_countedReturnsMb;
  double m_firstListHeapMb = -1;
  QString m_closedCase;  // the case the last return came from
  // The kinds of case the walk has shown (designed, from scans): the view's
  // drawing caches are warm once both were drawn.
  bool m_shownDesigned = false;
  bool m_shownScans = false;
  std::vector<KnownFault> m_knownFaults;
  Figures m_figures;
};
