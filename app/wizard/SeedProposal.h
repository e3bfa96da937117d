#pragma once

#include <QLoggingCategory>
#include <QString>
#include <QUrl>
#include <vtkPolyData.h>
#include <vtkRenderWindow.h>
#include <vtkRenderer.h>
#include <vtkSmartPointer.h>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <system_error>
#include <thread>

#include "core/ToothID.h"
#include "korvel/CVector3d.h"
#include "wizard/ToothDetection.h"

Q_DECLARE_LOGGING_CATEGORY(lcSeedProposal)

// The seed proposal of one jaw in three stages, so that VTK and OpenGL work
// stays on the GUI thread: Render (GUI thread: scene, capture, JPEG), Detect
// (worker: service check, post, reply parse and mask decode; never throws),
// Finish (GUI thread: picks, then the jaw's seed map and success flag).
class JawSeedProposal {
 public:
  JawSeedProposal(ArchType arch, vtkSmartPointer<vtkPolyData> mesh, QUrl service, int timeoutMs);

  void Render();
  void Detect();
  void Finish(std::map<std::string, CVector3d>& seeds, bool& flag);

 private:
  bool HasMesh() const { return m_mesh && m_mesh->GetNumberOfCells() > 0; }

  ArchType m_arch;
  vtkSmartPointer<vtkPolyData> m_mesh;
  QUrl m_service;
  int m_timeoutMs;
  vtkSmartPointer<vtkRenderer> m_renderer;
  vtkSmartPointer<vtkRenderWindow> m_window;
  QByteArray m_jpeg;
  DetectionReply m_reply;
  bool m_failed = false;
};

// Starts a worker thread; null starts a plain std::thread.
using SeedThreadStarter = std::function<std::thread(std::function<void()>)>;

// Seed proposals for both jaws on the segmentation block (any class with its
// operations EnableCameraRotate, UpdateProgress, GetProgressValue,
// ClearAllSeeds, LoadSeedAndCuttingLineFromFile, GetUpArchPolyData,
// GetDownArchPolyData and SetPredictionSeedPointFromAI): camera rotation off,
// progress 1 and 5, both jaws' seeds cleared, one worker per jaw without a
// saved seed file (a jaw whose thread cannot start is detected on this
// thread), +30 after each jaw, every jaw handed over (an empty map and false
// for a jaw that was not asked), progress 100, rotation on.
template <typename Block>
void ProposeSeedsForBothJaws(Block& block, const QUrl& service, int timeoutMs,
                             const SeedThreadStarter& startThread = nullptr) {
  qCInfo(lcSeedProposal, "[TrimModelStateView::PredictionSeedPoint] start !");
  const auto start = std::chrono::steady_clock::now();
  block.EnableCameraRotate(false);
  block.UpdateProgress(1);
  std::map<std::string, CVector3d> seeds[2];
  bool flags[2] = {false, false};
  block.UpdateProgress(5);
  block.ClearAllSeeds(kUpperArch);
  block.ClearAllSeeds(kLowerArch);
  qCInfo(lcSeedProposal, "[TrimModelStateView::PredictionSeedPoint] ClearAllSeeds end !");

  std::unique_ptr<JawSeedProposal> jobs[2];
  for (ArchType arch : {kUpperArch, kLowerArch}) {
    if (block.LoadSeedAndCuttingLineFromFile(arch)) continue;
    jobs[arch] = std::make_unique<JawSeedProposal>(
        arch, arch == kUpperArch ? block.GetUpArchPolyData() : block.GetDownArchPolyData(), service, timeoutMs);
    jobs[arch]->Render();
  }
  std::thread workers[2];
  for (ArchType arch : {kUpperArch, kLowerArch}) {
    if (!jobs[arch]) continue;
    std::function<void()> work = [job = jobs[arch].get()] { job->Detect(); };
    try {
      workers[arch] = startThread ? startThread(work) : std::thread(work);
    } catch (const std::system_error& error) {
      // The other jaw's worker, when it started, goes on meanwhile.
      qCWarning(lcSeedProposal, "a seed worker did not start (%s); the jaw is detected here", error.what());
      work();
    }
  }
  for (ArchType arch : {kUpperArch, kLowerArch}) {
    if (!jobs[arch]) continue;
    if (workers[arch].joinable()) workers[arch].join();
    block.UpdateProgress(static_cast<int>(block.GetProgressValue()) + 30);
  }
  for (ArchType arch : {kUpperArch, kLowerArch})
    if (jobs[arch]) jobs[arch]->Finish(seeds[arch], flags[arch]);
  for (ArchType arch : {kUpperArch, kLowerArch}) block.SetPredictionSeedPointFromAI(arch, seeds[arch], flags[arch]);
  block.UpdateProgress(100);
  block.EnableCameraRotate(true);
  const auto elapsed =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
  qCInfo(lcSeedProposal, "[TrimModelStateView::PredictionSeedPoint]  end! time:%lld", static_cast<long long>(elapsed));
}
