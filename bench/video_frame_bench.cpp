// One frame of the treatment video: the 1920 x 1080 main window (the 3-D view
// of a synthetic case) grabbed and written as a PNG by the recording block,
// which has to fit in the 800 ms a stage is shown. Peer: QImage::save of the
// same picture alone.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QMainWindow>
#include <QSurfaceFormat>

#include <QVTKOpenGLNativeWidget.h>
#include <vtkGenericOpenGLRenderWindow.h>
#include <vtkRenderer.h>

#include "core/FunctionBlockManager.h"
#include "core/MolvraData.h"
#include "core/MouthObject.h"
#include "core/RenderWindowManager.h"
#include "core/ToothObject.h"
#include "cases/WindowFrameSource.h"
#include "plan/OutputTreatmentVideoFB.h"
#include "tests/support/SyntheticMovementCase.h"
#include "tests/support/TestOutput.h"

namespace {

// Keeps a recording open on a visible window with the teeth of a synthetic case, so that
// RecordOneFrame can be timed against saving a picture already grabbed. The constructor goes from
// case to window to block: the render window manager gets the widget's render window and the tooth
// actors, pending events are handled, and only then does the block open and start recording. Both
// benchmarks share one object through Window.
struct VideoWindow {
  VideoWindow() {
    root = molvra::test::MakeTempDir("video-bench");
    molvra::test::BuildMovementCase(data, root, "case_video_bench");
    data.SetWorkPath(root + "/");
    view = new QVTKOpenGLNativeWidget;
    view->setRenderWindow(renderWindow);
    window.setCentralWidget(view);
    window.resize(1920, 1080);
    window.show();
    render.Init(renderWindow);
    for (ToothID id = 1; id <= 32; ++id)
      if (ToothObject* tooth = data.GetMouthObject()->GetToothObject(id))
        render.GetRenderer()->AddActor(tooth->GetToothActor());
    render.GetRenderer()->ResetCamera();
    QApplication::processEvents();
    block.SetMolvraData(&data);
    block.SetRenderWindowManager(&render);
    block.SetFrameSource(&frames);
    block.OpenFunctionBlock();
    block.StartRecord();
  }
  ~VideoWindow() { QDir(QString::fromStdString(root)).removeRecursively(); }

  std::string root;
  MolvraData data;
  vtkNew<vtkGenericOpenGLRenderWindow> renderWindow;
  RenderWindowManager render;
  QMainWindow window;
  WindowFrameSource frames{&window};
  QVTKOpenGLNativeWidget* view = nullptr;
  OutputTreatmentVideoFB block;
};

// Never deleted: a static object would be destroyed after main has ended the QApplication, and
// widgets must not outlive it.
VideoWindow& Window() {
  static VideoWindow* window = new VideoWindow;
  return *window;
}

void BM_RecordOneFrame(benchmark::State& state) {
  VideoWindow& w = Window();
  int step = 0;
  // The step passed in runs from 0 to 49 and starts again, however many rounds are timed.
  for (auto _ : state) benchmark::DoNotOptimize(w.block.RecordOneFrame(step++ % 50));
  state.counters["width"] = w.window.grab().width();
  state.counters["height"] = w.window.grab().height();
}
BENCHMARK(BM_RecordOneFrame)->Unit(benchmark::kMillisecond);

void BM_SavePngAlone(benchmark::State& state) {
  VideoWindow& w = Window();
  const QImage picture = w.window.grab().toImage();
  // The name is added without a separator, so the folder must end in one. Each round overwrites
  // the same file.
  const QString path = QString::fromStdString(w.block.GetFramesFolder()) + "peer.png";
  for (auto _ : state) benchmark::DoNotOptimize(picture.save(path));
}
BENCHMARK(BM_SavePngAlone)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // Qt applies the default format to surfaces created later, so it is set before the application
  // and its widgets exist.
  QSurfaceFormat::setDefaultFormat(QVTKOpenGLNativeWidget::defaultFormat());
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  return 0;
}
