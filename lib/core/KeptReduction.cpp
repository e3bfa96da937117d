#include "core/KeptReduction.h"

#include "core/WorkerPool.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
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
#include <vtkDataArray.h>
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

// A digest of what the reduction reads: the points and every cell array.
// Word by word, each word mixed in with a multiply and a shift.
class Digest {
 public:
  void Add(const void* data, std::size_t bytes) {
    const unsigned char* p = static_cast<const unsigned char*>(data);
    std::size_t k = 0;
    for (; k + 8 <= bytes; k += 8) {
      std::uint64_t word;
      std::memcpy(&word, p + k, 8);
      Mix(word);
    }
    std::uint64_t tail = 0;
    std::memcpy(&tail, p + k, bytes - k);
    Mix(tail ^ (static_cast<std::uint64_t>(bytes) << 56));
  }
  void Add(std::uint64_t value) { Mix(value); }
  void Add(vtkDataArray* array) {
    if (!array) return Add(std::uint64_t{0});
    Add(static_cast<std::uint64_t>(array->GetDataType()));
    Add(static_cast<std::uint64_t>(array->GetNumberOfValues()));
    if (array->GetNumberOfValues() > 0)
      Add(array->GetVoidPointer(0),
          static_cast<std::size_t>(array->GetNumberOfValues()) * static_cast<std::size_t>(array->GetDataTypeSize()));
  }
  std::uint64_t Value() const { return m_h; }

 private:
  void Mix(std::uint64_t word) {
    m_h = (m_h ^ word) * 0x9E3779B97F4A7C15ull;
    m_h ^= m_h >> 29;
  }
  std::uint64_t m_h = 0xCBF29CE484222325ull;
};

std::uint64_t DigestOf(vtkPolyData* mesh) {
  Digest digest;
  vtkPoints* points = mesh->GetPoints();
  digest.Add(points ? points->GetData() : nullptr);
  for (vtkCellArray* cells : {mesh->GetVerts(), mesh->GetLines(), mesh->GetPolys(), mesh->GetStrips()}) {
    digest.Add(cells ? cells->GetOffsetsArray() : nullptr);
    digest.Add(cells ? cells->GetConnectivityArray() : nullptr);
  }
  return digest.Value();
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
  // False when the job was cut short, or made by another thread, before its
  // turn came.
  template <class GiveUp>
  bool Acquire(const GiveUp& giveUp) {
    std::unique_lock<std::mutex> lock(m_mutex);
    while (m_free == 0) {
      if (giveUp()) return false;
      // The cancel flag is set without a notice, so waiting is in short steps.
      m_freed.wait_for(lock, std::chrono::milliseconds(10));
    }
    if (giveUp()) return false;
    --m_free;
    return true;
  }
  // Wakes the waiting jobs to look at their flags again.
  void Nudge() {
    { const std::lock_guard<std::mutex> lock(m_mutex); }
    m_freed.notify_all();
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

struct KeptReduction::Task {
  vtkSmartPointer<vtkPolyData> copy;
  double reduction = 0.0;
  std::atomic<bool> cancel{false};
  std::atomic<bool> taken{false};
  std::atomic<bool> delivered{false};
  std::promise<vtkSmartPointer<vtkPolyData>> made;
  std::shared_future<vtkSmartPointer<vtkPolyData>> result = made.get_future().share();

  // Makes the reduction unless another thread took it; cut short, it gives
  // null. The copy's last reference goes on the thread whose pipeline used
  // it (VTK's garbage collector would walk that pipeline from another).
  void Run() {
    bool expected = false;
    if (!taken.compare_exchange_strong(expected, true)) return;
    vtkSmartPointer<vtkPolyData> out;
    if (!cancel.load()) out = Decimated(copy, reduction, &cancel);
    copy = nullptr;
    Deliver(out);
  }
  // The first result made counts; a hurried second one may beat the worker's.
  void Deliver(vtkSmartPointer<vtkPolyData> out) {
    if (!delivered.exchange(true)) made.set_value(std::move(out));
  }
};

KeptReduction::KeptReduction(Rule rule) : m_rule(rule) {}

KeptReduction::~KeptReduction() {
  Unqueue();
  for (Job& job : m_superseded) job.task->cancel.store(true);
  if (m_pending.task) m_pending.task->cancel.store(true);
  // Those still waiting for a turn give up at once.
  ReductionSlots::Instance().Nudge();
  if (m_pending.worker.valid()) m_pending.worker.wait();
  for (Job& job : m_superseded)
    if (job.worker.valid()) job.worker.wait();
}

void KeptReduction::Start(vtkPolyData* mesh) { Begin(mesh, DigestOf(mesh)); }

void KeptReduction::Begin(vtkPolyData* mesh, std::uint64_t digest) {
  if (Unqueue()) m_queued = nullptr;
  if (m_pending.task) {
    m_pending.task->cancel.store(true);
    m_superseded.push_back(std::move(m_pending));
    m_pending = Job();
  }
  const auto finished = [](const Job& job) {
    return !job.worker.valid() || job.worker.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
  };
  m_superseded.erase(std::remove_if(m_superseded.begin(), m_superseded.end(), finished), m_superseded.end());
  m_result = nullptr;
  m_started = true;
  m_sourceTime = mesh->GetMTime();
  m_sourceDigest = digest;

  // A copy: the mesh itself may change meanwhile.
  auto task = std::make_shared<Task>();
  task->reduction = m_rule(mesh->GetNumberOfPoints());
  task->copy = vtkSmartPointer<vtkPolyData>::New();
  task->copy->DeepCopy(mesh);
  {
    StartQueue& queue = StartQueue::Instance();
    const std::lock_guard<std::mutex> lock(queue.mutex);
    if (queue.holds > 0) {
      m_queued = std::move(task);
      queue.queued.push_back(this);
      return;
    }
  }
  Launch(std::move(task));
}

void KeptReduction::Launch(std::shared_ptr<Task> task) {
  m_pending.task = task;
  try {
    m_pending.worker = std::async(std::launch::async, [task]() {
      const LowPriorityScope lowPriority;
      const auto giveUp = [&task] { return task->cancel.load() || task->taken.load(); };
      if (ReductionSlots::Instance().Acquire(giveUp)) {
        const ReductionSlots::Turn turn;
        task->Run();
      } else {
        task->Run();  // cut short: null; taken: nothing to do
      }
    });
  } catch (const std::system_error&) {
    task->Run();  // no thread to be had: reduce here
  }
}

void KeptReduction::LaunchQueued() { Launch(std::move(m_queued)); }

bool KeptReduction::Unqueue() {
  StartQueue& queue = StartQueue::Instance();
  const std::lock_guard<std::mutex> lock(queue.mutex);
  const auto it = std::find(queue.queued.begin(), queue.queued.end(), this);
  if (it == queue.queued.end()) return false;
  queue.queued.erase(it);
  return true;
}

void KeptReduction::Refresh(vtkPolyData* mesh) {
  if (!m_started) return Start(mesh);
  const vtkMTimeType time = mesh->GetMTime();
  if (time == m_sourceTime) return;
  // Colours, normals and links move the time but not what is reduced.
  const std::uint64_t digest = DigestOf(mesh);
  if (digest == m_sourceDigest) {
    m_sourceTime = time;
    return;
  }
  Begin(mesh, digest);
}

vtkSmartPointer<vtkPolyData> KeptReduction::Get(vtkPolyData* mesh) {
  Refresh(mesh);
  if (Unqueue()) LaunchQueued();
  if (m_pending.task) {
    m_result = m_pending.task->result.get();
    // The worker may still be on its way out; the destructor waits for it.
    if (m_pending.worker.valid()) m_superseded.push_back(std::move(m_pending));
    m_pending = Job();
  }
  return m_result;
}

void KeptReduction::Hurry(const std::vector<std::pair<KeptReduction*, vtkPolyData*>>& reductions) {
  struct Item {
    std::shared_ptr<Task> task;
    // For a task a low-priority worker has begun: a copy of the mesh to make
    // the same reduction again beside it, at normal priority.
    vtkSmartPointer<vtkPolyData> again;
  };
  std::vector<Item> items;
  for (const auto& [reduction, mesh] : reductions) {
    if (!reduction || !mesh) continue;
    if (reduction->Unqueue()) reduction->LaunchQueued();
    const std::shared_ptr<Task>& task = reduction->m_pending.task;
    if (!task || task->delivered.load()) continue;
    Item item{task, nullptr};
    if (task->taken.load()) {
      item.again = vtkSmartPointer<vtkPolyData>::New();
      item.again->DeepCopy(mesh);
    }
    items.push_back(std::move(item));
  }
  if (items.empty()) return;
  WorkerPool::Shared().ParallelFor(items.size(), [&items](std::size_t i) {
    Item& item = items[i];
    if (!item.again) return item.task->Run();
    const std::atomic<bool> never{false};
    vtkSmartPointer<vtkPolyData> out = Decimated(item.again, item.task->reduction, &never);
    item.again = nullptr;
    item.task->Deliver(std::move(out));
    item.task->cancel.store(true);  // the worker's own run is no longer wanted
  });
  // Their workers, still waiting for a turn, need not wait it out.
  ReductionSlots::Instance().Nudge();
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
