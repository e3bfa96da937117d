#include "core/KeptReduction.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

#if defined(_WIN32)
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#elif defined(__linux__)
#include <sys/resource.h>
#endif

#include <vtkCallbackCommand.h>
#include <vtkCellArray.h>
#include <vtkCellArrayIterator.h>
#include <vtkCommand.h>
#include <vtkNew.h>
#include <vtkQuadricDecimation.h>

namespace {

// The filter has no working abort; a target already reached ends its
// collapse loop at the next progress report. The flag is only read here, on
// the worker's own thread, so the filter is touched by that thread alone.
void StopWhenCancelled(vtkObject* caller, unsigned long, void* clientData, void*) {
  if (static_cast<const std::atomic<bool>*>(clientData)->load())
    static_cast<vtkQuadricDecimation*>(caller)->SetTargetReduction(0.0);
}

// The decimation takes triangles only and crashes on other cells, triangles
// that repeat a point or non-finite points: such a mesh is kept as it is.
bool IsCleanTriangleMesh(vtkPolyData* mesh) {
  if (!mesh || mesh->GetNumberOfVerts() || mesh->GetNumberOfLines() || mesh->GetNumberOfStrips()) return false;
  vtkPoints* points = mesh->GetPoints();
  if (!points) return mesh->GetNumberOfPolys() == 0;
  for (vtkIdType i = 0; i < points->GetNumberOfPoints(); ++i) {
    double p[3];
    points->GetPoint(i, p);
    if (!std::isfinite(p[0]) || !std::isfinite(p[1]) || !std::isfinite(p[2])) return false;
  }
  vtkCellArray* polys = mesh->GetPolys();
  auto it = vtk::TakeSmartPointer(polys->NewIterator());
  for (it->GoToFirstCell(); !it->IsDoneWithTraversal(); it->GoToNextCell()) {
    vtkIdType n = 0;
    const vtkIdType* ids = nullptr;
    it->GetCurrentCell(n, ids);
    if (n != 3 || ids[0] == ids[1] || ids[1] == ids[2] || ids[0] == ids[2]) return false;
    for (int k = 0; k < 3; ++k)
      if (ids[k] < 0 || ids[k] >= points->GetNumberOfPoints()) return false;
  }
  return true;
}

vtkSmartPointer<vtkPolyData> Decimated(vtkPolyData* mesh, double reduction, const std::atomic<bool>* cancel) {
  if (!IsCleanTriangleMesh(mesh)) {
    auto kept = vtkSmartPointer<vtkPolyData>::New();
    if (mesh) kept->DeepCopy(mesh);
    return kept;
  }
  vtkNew<vtkQuadricDecimation> decimation;
  decimation->SetInputData(mesh);
  decimation->SetTargetReduction(reduction);
  vtkNew<vtkCallbackCommand> stop;
  stop->SetCallback(StopWhenCancelled);
  stop->SetClientData(const_cast<std::atomic<bool>*>(cancel));
  decimation->AddObserver(vtkCommand::ProgressEvent, stop);
  decimation->Update();
  auto out = vtkSmartPointer<vtkPolyData>::New();
  out->DeepCopy(decimation->GetOutput());
  return out;
}

// Workers yield to the GUI thread: the reductions are wanted only at a save.
// Windows runs std::async tasks on pooled threads, so the priority goes back
// afterwards; a Linux worker's thread ends with the task.
class LowPriorityScope {
 public:
  LowPriorityScope() {
#if defined(_WIN32)
    m_priority = GetThreadPriority(GetCurrentThread());
    SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_BELOW_NORMAL);
#elif defined(__linux__)
    // On Linux the "process" 0 is the calling thread alone (elsewhere it
    // would be the whole program).
    setpriority(PRIO_PROCESS, 0, getpriority(PRIO_PROCESS, 0) + 10);
#endif
  }
  ~LowPriorityScope() {
#if defined(_WIN32)
    SetThreadPriority(GetCurrentThread(), m_priority);
#endif
  }
  LowPriorityScope(const LowPriorityScope&) = delete;
  LowPriorityScope& operator=(const LowPriorityScope&) = delete;

#if defined(_WIN32)
 private:
  int m_priority = 0;
#endif
};

// A case opens with a reduction per tooth and two per jaw; run all at once
// they crowd the GUI thread that is still opening the case (cores, memory,
// VTK's shared modification counter), so only a few run at a time. A job
// cut short while it waits gives up its turn: its result is never read.
class ReductionSlots {
 public:
  static ReductionSlots& Instance() {
    static ReductionSlots* slots = new ReductionSlots;  // outlives every worker
    return *slots;
  }
  // False when the job was cut short before its turn came.
  bool Acquire(const std::atomic<bool>& cancel) {
    std::unique_lock<std::mutex> lock(m_mutex);
    while (m_free == 0) {
      if (cancel.load()) return false;
      // The cancel flag is set without a notice, so waiting is in short steps.
      m_freed.wait_for(lock, std::chrono::milliseconds(10));
    }
    if (cancel.load()) return false;
    --m_free;
    return true;
  }
  // Hands the slot back when the reduction ends, however it ends.
  struct Turn {
    ~Turn() { Instance().Release(); }
  };

 private:
  void Release() {
    {
      const std::lock_guard<std::mutex> lock(m_mutex);
      ++m_free;
    }
    m_freed.notify_one();
  }
  ReductionSlots() : m_free(std::max(2u, std::thread::hardware_concurrency() / 4)) {}

  std::mutex m_mutex;
  std::condition_variable m_freed;
  unsigned m_free;
};

// The starts waiting for the holds to end. Starts come from the threads that
// set meshes up (several at once during a case load), so the list is locked.
struct StartQueue {
  static StartQueue& Instance() {
    static StartQueue* queue = new StartQueue;  // outlives every reduction
    return *queue;
  }
  std::mutex mutex;
  int holds = 0;
  std::vector<KeptReduction*> queued;
};

}  // namespace

double KeptReduction::CaseFileJawRule(vtkIdType points) {
  if (points <= 0) return 0.0;
  const float ratio = static_cast<float>(30000.0 / static_cast<double>(points));
  return static_cast<float>(1.0 - static_cast<double>(ratio));
}

double KeptReduction::ReducedCopyRule(vtkIdType) { return 0.9f; }

KeptReduction::KeptReduction(Rule rule) : m_rule(rule) {}

KeptReduction::~KeptReduction() {
  Unqueue();
  for (Job& job : m_superseded) job.cancel->store(true);
  if (m_pending.result.valid()) {
    m_pending.cancel->store(true);
    m_pending.result.wait();
  }
  for (Job& job : m_superseded) job.result.wait();
}

void KeptReduction::Start(vtkPolyData* mesh) {
  if (Unqueue()) {
    m_queuedCopy = nullptr;
    m_queuedCancel = nullptr;
  }
  if (m_pending.result.valid()) {
    m_pending.cancel->store(true);
    m_superseded.push_back(std::move(m_pending));
  }
  const auto finished = [](const Job& job) {
    return job.result.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
  };
  m_superseded.erase(std::remove_if(m_superseded.begin(), m_superseded.end(), finished), m_superseded.end());
  m_result = nullptr;
  m_started = true;
  m_sourceTime = mesh->GetMTime();

  // A copy: the mesh itself may change meanwhile.
  const double reduction = m_rule(mesh->GetNumberOfPoints());
  auto cancel = std::make_shared<std::atomic<bool>>(false);
  auto copy = vtkSmartPointer<vtkPolyData>::New();
  copy->DeepCopy(mesh);
  {
    StartQueue& queue = StartQueue::Instance();
    const std::lock_guard<std::mutex> lock(queue.mutex);
    if (queue.holds > 0) {
      m_queuedCopy = std::move(copy);
      m_queuedReduction = reduction;
      m_queuedCancel = cancel;
      queue.queued.push_back(this);
      return;
    }
  }
  Launch(std::move(copy), reduction, cancel);
}

void KeptReduction::Launch(vtkSmartPointer<vtkPolyData> copy, double reduction,
                           std::shared_ptr<std::atomic<bool>> cancel) {
  // The worker drops the copy's last reference: none may be dropped here while
  // the worker's pipeline uses it (VTK's garbage collector would walk that
  // pipeline from this thread). The holder is shared, the copy is not.
  auto owned = std::make_shared<vtkSmartPointer<vtkPolyData>>(std::move(copy));
  try {
    m_pending.result = std::async(std::launch::async, [owned, reduction, cancel]() {
      const LowPriorityScope lowPriority;
      vtkSmartPointer<vtkPolyData> out;
      if (ReductionSlots::Instance().Acquire(*cancel)) {
        const ReductionSlots::Turn turn;
        out = Decimated(*owned, reduction, cancel.get());
      }
      *owned = nullptr;
      return out;
    });
    m_pending.cancel = cancel;
  } catch (const std::system_error&) {
    m_result = Decimated(*owned, reduction, cancel.get());  // no thread to be had: reduce here
  }
}

void KeptReduction::LaunchQueued() {
  Launch(std::move(m_queuedCopy), m_queuedReduction, std::move(m_queuedCancel));
}

bool KeptReduction::Unqueue() {
  StartQueue& queue = StartQueue::Instance();
  const std::lock_guard<std::mutex> lock(queue.mutex);
  const auto it = std::find(queue.queued.begin(), queue.queued.end(), this);
  if (it == queue.queued.end()) return false;
  queue.queued.erase(it);
  return true;
}

void KeptReduction::Refresh(vtkPolyData* mesh) {
  if (!m_started || mesh->GetMTime() != m_sourceTime) Start(mesh);
}

vtkSmartPointer<vtkPolyData> KeptReduction::Get(vtkPolyData* mesh) {
  Refresh(mesh);
  if (Unqueue()) LaunchQueued();
  if (m_pending.result.valid()) m_result = m_pending.result.get();
  return m_result;
}

KeptReductionHold::KeptReductionHold() {
  StartQueue& queue = StartQueue::Instance();
  const std::lock_guard<std::mutex> lock(queue.mutex);
  ++queue.holds;
}

KeptReductionHold::~KeptReductionHold() {
  StartQueue& queue = StartQueue::Instance();
  std::vector<KeptReduction*> starts;
  {
    const std::lock_guard<std::mutex> lock(queue.mutex);
    if (--queue.holds > 0) return;
    starts.swap(queue.queued);
  }
  for (KeptReduction* reduction : starts) reduction->LaunchQueued();
}
