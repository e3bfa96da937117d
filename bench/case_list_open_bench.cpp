// Opening a case from the case list whose files are already local (32 teeth,
// two jaws of about 300,000 triangles): the home page's openCaseByCaseID to
// the workbench's first drawn frame of the case, the first open of the
// process on its own (it runs first), then later ones (left each time by the
// logo, or reopened over the case still there), beside MolvraData::LoadData
// of the same folder alone; and the download of that case from the local
// case server.
// Needs a display (the workbench is a window). The build links the program's
// standard teeth, images and shapes beside the bench, so the workbench finds
// what it finds beside the program.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QEvent>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

#include <QVTKOpenGLNativeWidget.h>
#include <vtkCallbackCommand.h>
#include <vtkCommand.h>
#include <vtkGenericOpenGLRenderWindow.h>
#include <vtkNew.h>

#include <chrono>
#include <optional>

#include "IniSetting.h"
#include "MainWindow.h"
#include "MainWindowFramelessWindow.h"
#include "MainWindowTitleBar.h"
#include "core/MolvraData.h"
#include "core/MouthObject.h"
#include "core/ToothObject.h"
#include "net/CaseFileType.h"
#include "net/DataSync.h"
#include "net/DataSyncResult.h"
#include "net/MainPageDialog.h"
#include "net/NetworkRequestFrame.h"
#include "net/tests/CaseServerFixture.h"
#include "tests/support/SyntheticCase.h"
#include "tests/support/SyntheticScans.h"
#include "tests/support/SyntheticTeeth.h"
#include "bench/QtBenchMain.h"

namespace {

const char kCaseId[] = "3001";

// The case folder in the work folder and the same files in a server store.
struct OpenCase {
  QTemporaryDir work;
  QTemporaryDir store;
  CaseServerProcess server;
  bool ready = false;

  OpenCase() {
    IniSetting::SetWorkDir(work.path());
    const std::string folder = (work.path() + "/" + kCaseId).toStdString();
    MolvraData data;
    molvra::test::SyntheticCaseOptions options;
    for (ToothID id = 1; id <= 32; ++id) options.teeth.push_back(id);
    options.jawTriangles = 300000;
    options.toothResolution = 25;
    molvra::test::BuildSyntheticCase(data, folder, kCaseId, options);
    MouthObject* mouth = data.GetMouthObject();
    molvra::test::WriteStl(molvra::test::MakeSyntheticJaw(300000, 0).mesh, folder + "/s0.stl");
    molvra::test::WriteStl(molvra::test::MakeSyntheticJaw(300000, 1).mesh, folder + "/x0.stl");
    ready = mouth->SaveRtdFile() && mouth->SaveSrtdFile() && mouth->SaveTeethTypeData() &&
            mouth->SaveAngleCalBowData() && mouth->SaveCmvCreateTeethBase() &&
            mouth->SaveEnvironmentStateBeforeClose() && WriteStore(QString::fromStdString(folder)) &&
            server.StartStore(store.path());
    if (!ready) return;
    server.PointSettingsAtServer();
    ready = !LoginToSyncStore().isEmpty();
  }
  bool WriteStore(const QString& folder) {
    if (!WriteSyncStore(store.path(), {})) return false;
    QJsonArray files;
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
      const QString path = it.next();
      const int kind = CaseFileType::GetFileTypeByName(QFileInfo(path));
      if (kind <= 0) continue;
      const QString key = QString(kCaseId) + "/" + QDir(folder).relativeFilePath(path);
      QDir().mkpath(QFileInfo(store.path() + "/objects/" + key).path());
      if (!QFile::copy(path, store.path() + "/objects/" + key)) return false;
      files.append(QJsonObject{{"fileName", QFileInfo(path).fileName()},
                               {"fileKeyId", kind},
                               {"key", key},
                               {"updateTime", "2026-12-01T09:00:00Z"}});
    }
    const QJsonArray cases{QJsonObject{{"caseId", kCaseId}, {"caseStatus", 18}, {"files", files}}};
    QFile file(store.path() + "/cases.json");
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(QJsonDocument(cases).toJson()) > 0;
  }
};

OpenCase& Case() {
  static OpenCase c;
  return c;
}

// Frames the workbench's 3-D view has finished drawing, and when the first
// one after an open reached the screen: the later of its draw and the
// workbench window's exposure (a frame drawn into a window not yet exposed
// is shown when the window is). Both are taken as they happen, so work the
// open leaves for the event loop after the frame is not counted.
struct FrameCount : QObject {
  using Clock = std::chrono::steady_clock;
  int frames = 0;
  int watchedFrom = -1;
  std::optional<Clock::time_point> drawn, exposed;
  vtkNew<vtkCallbackCommand> callback;
  vtkRenderWindow* window = nullptr;
  QWidget* frame = nullptr;
  explicit FrameCount(MainPageDialog& home) : frame(home.GetMainWindowFrame()) {
    auto* view = home.GetMainWindow()->findChild<QVTKOpenGLNativeWidget*>();
    window = view ? view->renderWindow() : nullptr;
    callback->SetClientData(this);
    callback->SetCallback([](vtkObject*, unsigned long, void* self, void*) {
      auto* me = static_cast<FrameCount*>(self);
      if (++me->frames > me->watchedFrom && me->watchedFrom >= 0 && !me->drawn) me->drawn = Clock::now();
    });
    if (window) window->AddObserver(vtkCommand::EndEvent, callback);
    qApp->installEventFilter(this);
  }
  ~FrameCount() override {
    qApp->removeEventFilter(this);
    if (window) window->RemoveObserver(callback);
  }
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watchedFrom >= 0 && !exposed && event->type() == QEvent::Expose && frame && watched == frame->windowHandle() &&
        frame->windowHandle()->isExposed())
      exposed = Clock::now();
    return false;
  }
  // Opens the case and waits until the first frame drawn after the open
  // began is on the screen; `onScreen`, `drawnMs` and `returned` get the
  // milliseconds to that, to the draw and to the open call's return.
  bool OpenToFirstFrame(MainPageDialog& home, double* onScreen = nullptr, double* drawnMs = nullptr,
                        double* returned = nullptr) {
    watchedFrom = frames;
    drawn.reset();
    exposed.reset();
    const bool wasExposed = frame && frame->windowHandle() && frame->windowHandle()->isExposed();
    const auto start = Clock::now();
    const auto ms = [&](Clock::time_point t) { return std::chrono::duration<double, std::milli>(t - start).count(); };
    home.openCaseByCaseID(kCaseId);
    if (returned) *returned = ms(Clock::now());
    const bool shown = QTest::qWaitFor(
        [&] {
          QApplication::processEvents();
          return drawn && (exposed || wasExposed);
        },
        20000);
    watchedFrom = -1;
    if (!shown) return false;
    if (onScreen) *onScreen = ms(exposed && *exposed > *drawn ? *exposed : *drawn);
    if (drawnMs) *drawnMs = ms(*drawn);
    return true;
  }
};

// The first case opened in the process, to its first drawn frame: the cold
// open, reported alone. Registered first, so that it runs first.
void BM_FirstOpenInProcess(benchmark::State& state) {
  if (!Case().ready) return state.SkipWithError("the case was not prepared");
  MainPageDialog home;
  FrameCount count(home);
  if (!count.window) return state.SkipWithError("the workbench has no 3-D view");
  double onScreenMs = 0, drawnMs = 0, returnedMs = 0;
  for (auto _ : state)
    if (!count.OpenToFirstFrame(home, &onScreenMs, &drawnMs, &returnedMs)) state.SkipWithError("no frame was shown");
  state.counters["to_first_frame_ms"] = onScreenMs;
  state.counters["drawn_ms"] = drawnMs;
  state.counters["open_call_ms"] = returnedMs;
  state.counters["frames"] = count.frames;
}
BENCHMARK(BM_FirstOpenInProcess)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// The user's way: each iteration opens the case fresh and, untimed, leaves it
// by the title bar's logo, so every block opens again as on a first entry.
void BM_OpenCaseByCaseID(benchmark::State& state) {
  if (!Case().ready) return state.SkipWithError("the case was not prepared");
  MainPageDialog home;
  MainWindowTitleBar* logo = home.GetMainWindowFrame()->findChild<MainWindowTitleBar*>();
  if (!logo) return state.SkipWithError("the workbench has no title bar");
  FrameCount count(home);
  for (auto _ : state) {
    if (!count.OpenToFirstFrame(home)) state.SkipWithError("no frame was drawn");
    state.PauseTiming();
    logo->goBackHome();
    QApplication::processEvents();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_OpenCaseByCaseID)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

// Opening the case again over the one still shown (the window only hidden):
// after the first iteration the blocks that keep their state do not reopen.
void BM_ReopenCaseWithoutLeaving(benchmark::State& state) {
  if (!Case().ready) return state.SkipWithError("the case was not prepared");
  MainPageDialog home;
  for (auto _ : state) {
    home.openCaseByCaseID(kCaseId);
    QApplication::processEvents();
    state.PauseTiming();
    home.GetMainWindow()->hide();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_ReopenCaseWithoutLeaving)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_LoadDataAlone(benchmark::State& state) {
  if (!Case().ready) return state.SkipWithError("the case was not prepared");
  for (auto _ : state) {
    MolvraData data;
    data.SetWorkPath((Case().work.path() + "/" + kCaseId + "/").toStdString());
    data.SetCaseId(kCaseId);
    benchmark::DoNotOptimize(data.LoadData());
  }
}
BENCHMARK(BM_LoadDataAlone)->Unit(benchmark::kMillisecond)->Iterations(5);

// The standard-tooth fit of the case's teeth alone (the registrations that
// the first open runs in the move block's set-up), one after another on this
// thread. Counter: the teeth fitted.
void BM_StandardTeethFit(benchmark::State& state) {
  if (!Case().ready) return state.SkipWithError("the case was not prepared");
  MolvraData data;
  data.SetWorkPath((Case().work.path() + "/" + kCaseId + "/").toStdString());
  data.SetCaseId(kCaseId);
  if (!data.LoadData()) return state.SkipWithError("the case did not load");
  MouthObject* mouth = data.GetMouthObject();
  mouth->LoadStandardTeeth();
  std::vector<ToothObject*> teeth;
  for (ToothID id = 1; id <= 32; ++id)
    if (ToothObject* tooth = mouth->GetToothObject(id)) teeth.push_back(tooth);
  for (auto _ : state)
    for (ToothObject* tooth : teeth) tooth->FitStandardTooth();
  state.counters["teeth"] = static_cast<double>(teeth.size());
}
BENCHMARK(BM_StandardTeethFit)->Unit(benchmark::kMillisecond);

void BM_DownloadCase(benchmark::State& state) {
  if (!Case().ready) return state.SkipWithError("the case was not prepared");
  for (auto _ : state) {
    state.PauseTiming();
    QTemporaryDir work;
    IniSetting::SetWorkDir(work.path());
    DataSync sync;
    int failed = -1;
    QObject::connect(&sync, &DataSync::finishDataSync,
                     [&](DataSyncResult& result, const int&, const int&) { failed = result.GetFailCount(); });
    sync.SetSyncFileType(0);
    sync.SetSyncType(2);
    state.ResumeTiming();
    if (!sync.StartDataSync(kCaseId, {}) || !QTest::qWaitFor([&] { return failed >= 0; }, 120000) || failed != 0)
      state.SkipWithError("download failed");
  }
  IniSetting::SetWorkDir(Case().work.path());
}
BENCHMARK(BM_DownloadCase)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) { return RunQtBenchmarks<QApplication>(argc, argv, MOLVRA_CASESERVER_PROGRAM); }
