#include "arch/OcclusalInterferenceObject.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <iostream>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include <vtkActor.h>
#include <vtkDoubleArray.h>
#include <vtkLinearTransform.h>
#include <vtkMapper.h>
#include <vtkMath.h>
#include <vtkPointData.h>
#include <vtkPolyData.h>

#include "anatomy/SproutHatObject.h"
#include "core/ConsoleLog.h"
#include "core/CoordinateSystem.h"
#include "core/MolvraData.h"
#include "core/MouthObject.h"
#include "core/WorkerPool.h"
#include "core/ToothObject.h"
#include "korvel/CPenetrationParts.h"
#include "korvel/CPolydataMethods.h"
#include "korvel/CVector3d.h"

namespace {

// Milliseconds for the timing lines only.
std::int64_t TickCount() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

CVector3d CentreOf(ToothObject* body) {
  CVector3d centre = body->GetCoordinateSystem()->GetPoint(ROTATE_CENTER_ORIGIN);
  if (vtkLinearTransform* user = vtkLinearTransform::SafeDownCast(body->GetToothActor()->GetUserTransform())) {
    double out[3];
    user->TransformPoint(centre.Data(), out);
    centre = CVector3d(out);
  }
  return centre;
}

// The actor's placement; read only on the calling thread (by the parts'
// constructors), so the workers touch no transform.
vtkLinearTransform* PlacementOf(ToothObject* body) {
  return vtkLinearTransform::SafeDownCast(body->GetToothActor()->GetUserTransform());
}

CVector3d DirectionOf(ToothID a, ToothID b) { return a < b ? CVector3d(0, -1, 0) : CVector3d(0, 1, 0); }

OcclusalInterferenceObject::ThreadStarter& Starter() {
  static OcclusalInterferenceObject::ThreadStarter starter;
  return starter;
}

std::unique_ptr<WorkerPool>& OwnPool() {
  static std::unique_ptr<WorkerPool> pool;
  return pool;
}

// The process's pool, or with a starter set a pool of our own started through it.
WorkerPool& Pool() {
  if (!Starter()) return WorkerPool::Shared();
  if (!OwnPool()) OwnPool() = std::make_unique<WorkerPool>(0, Starter());
  return *OwnPool();
}

// The smallest distance between a point and a tooth-mesh point that still
// counts as the same point.
constexpr double kSamePoint = 1e-4;

// Neighbouring vertex groups run together while there is work enough for
// every thread (a run is halved when the queue runs short).
constexpr std::size_t kGroupRun = 4;

// The queue of one update's pair tasks, drained by every thread of the pool
// at once: a thread takes the next task, runs it, and queues what it
// unlocked; it leaves when the queue is empty and no task still running can
// add to it. The first exception stops the others taking tasks and is kept.
class PairTasks {
 public:
  enum Kind { kSide, kGroup };
  struct Task {
    Kind kind;
    std::size_t pair;
    std::size_t index;      // the side (0, 1) or the first group
    std::size_t count = 1;  // groups from the first on
  };

  // `threads`: how many threads drain the queue.
  PairTasks(std::size_t pairs, std::size_t threads) : m_threads(threads), m_sidesLeft(pairs), m_groupsLeft(pairs) {
    for (std::size_t i = 0; i < pairs; ++i) {
      m_sidesLeft[i] = 2;
      m_tasks.push_back({kSide, i, 0});
      m_tasks.push_back({kSide, i, 1});
    }
    m_queued = m_tasks.size();
  }

  template <class Run>
  void Drain(const Run& run) {
    std::vector<Task> next;
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
      if (!Ready()) {
        // Nothing to take yet: watch the queue for a while before sleeping.
        // A sleeping thread wakes a tenth of a millisecond or more late (on
        // a virtual machine far more), and an update lasts a few.
        lock.unlock();
        WorkerPool::Watch([this] { return Ready(); },
                          std::chrono::steady_clock::now() + std::chrono::microseconds(kWatchMicroseconds));
        lock.lock();
        ++m_sleepers;
        m_wake.wait(lock, [this] { return Ready(); });
        --m_sleepers;
      }
      if (m_failed || m_tasks.empty()) break;
      Task task = m_tasks.front();
      m_tasks.pop_front();
      // Near the end a run of groups is halved, the second half going back
      // to the front for a thread that runs out of work: the last tasks are
      // short, so the threads finish together.
      if (task.kind == kGroup && task.count > 1 && m_tasks.size() < 2 * m_threads) {
        const std::size_t half = task.count / 2;
        task.count -= half;
        m_tasks.push_front({kGroup, task.pair, task.index + task.count, half});
        if (m_sleepers > 0) m_wake.notify_all();
      }
      m_queued.store(m_tasks.size(), std::memory_order_relaxed);
      m_running.store(m_running.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
      lock.unlock();
      next.clear();
      std::exception_ptr error;
      try {
        run(task, next);
      } catch (...) {
        error = std::current_exception();
      }
      lock.lock();
      if (error && !m_error) m_error = error;
      if (error) m_failed.store(true, std::memory_order_relaxed);
      // Unlocked groups queue behind the sides still waiting: the big tasks
      // first, so that the last ones to run are small.
      m_tasks.insert(m_tasks.end(), next.begin(), next.end());
      m_queued.store(m_tasks.size(), std::memory_order_release);
      m_running.store(m_running.load(std::memory_order_relaxed) - 1, std::memory_order_release);
      if (m_sleepers > 0 && (!next.empty() || Ready())) m_wake.notify_all();
    }
  }

  // True for the second side of the pair.
  bool SideDone(std::size_t pair) { return m_sidesLeft[pair].fetch_sub(1) == 1; }
  void SetGroups(std::size_t pair, std::size_t groups) { m_groupsLeft[pair] = groups; }
  // True when these were the pair's last groups.
  bool GroupsDone(std::size_t pair, std::size_t count) { return m_groupsLeft[pair].fetch_sub(count) == count; }

  void RethrowFirstError() {
    if (m_error) std::rethrow_exception(m_error);
  }

 private:
  // A task to take, or nothing left to wait for (the queue and every
  // running task done, or a failure).
  bool Ready() const {
    return m_failed.load(std::memory_order_acquire) || m_queued.load(std::memory_order_acquire) > 0 ||
           m_running.load(std::memory_order_acquire) == 0;
  }
  static constexpr int kWatchMicroseconds = 2000;

  const std::size_t m_threads;
  std::mutex m_mutex;
  std::condition_variable m_wake;
  std::deque<Task> m_tasks;
  int m_sleepers = 0;
  // Written under the mutex, read by the spinning threads without it.
  std::atomic<std::size_t> m_queued{0};
  std::atomic<int> m_running{0};
  std::atomic<bool> m_failed{false};
  std::exception_ptr m_error;
  std::vector<std::atomic<int>> m_sidesLeft;
  std::vector<std::atomic<std::size_t>> m_groupsLeft;
};

}  // namespace

struct OcclusalInterferenceObject::PairJob {
  int entry = -1;
  ToothID a = kNoTooth;
  ToothID b = kNoTooth;
  vtkSmartPointer<vtkPolyData> meshA, meshB;
  vtkSmartPointer<vtkLinearTransform> placeA, placeB;
  // The negative values of each side by point id, picked out by the worker.
  std::vector<std::pair<std::int64_t, double>> behindA, behindB;
  ToothCollision result;
  std::int64_t milliseconds = 0;
  bool stored = false;  // the entry was filled on a worker
};

namespace {

// The points of one side, given in id order. The last update's nodes take
// the new values: from frame to frame the counts stay alike, so hardly a
// node is freed or made.
void Refill(std::map<std::int64_t, double>& points, const std::vector<std::pair<std::int64_t, double>>& values) {
  std::map<std::int64_t, double> old;
  old.swap(points);
  for (const auto& [id, value] : values) {
    if (old.empty()) {
      points.emplace_hint(points.end(), id, value);
      continue;
    }
    auto node = old.extract(old.begin());
    node.key() = id;
    node.mapped() = value;
    points.insert(points.end(), std::move(node));
  }
}

// The pair's entry from the job's values: the penetrating vertices by side, and the depth.
template <class Job>
void FillEntry(IntersectionPoints& entry, const Job& job) {
  const bool same = entry.toothA == job.a;
  Refill(same ? entry.pointDepthsA : entry.pointDepthsB, job.behindA);
  Refill(same ? entry.pointDepthsB : entry.pointDepthsA, job.behindB);
  if (job.result.m_Flag) entry.pairDepth = job.result.m_Distance;
}

}  // namespace

OcclusalInterferenceObject::~OcclusalInterferenceObject() = default;

OcclusalInterferenceObject::OcclusalInterferenceObject() {
  for (auto& row : m_opposing) row = {kNoTooth, kNoTooth, kNoTooth};
}

void OcclusalInterferenceObject::SetThreadStarter(ThreadStarter starter) {
  OwnPool().reset();
  Starter() = std::move(starter);
}

std::array<ToothID, 3> OcclusalInterferenceObject::GetOpposingTeeth(ToothID id) const {
  if (id < 1 || id > 32) return {kNoTooth, kNoTooth, kNoTooth};
  return m_opposing[id];
}

bool OcclusalInterferenceObject::HasCap(ToothID id) const {
  SproutHatObject* caps = m_data ? m_data->GetSproutHatObject() : nullptr;
  return caps && caps->FindSproutHat(id) != -1;
}

ToothObject* OcclusalInterferenceObject::VisibleCap(ToothID id) const {
  SproutHatObject* caps = m_data ? m_data->GetSproutHatObject() : nullptr;
  if (!caps) return nullptr;
  const int key = caps->FindSproutHat(id);
  ToothObject* cap = key == -1 ? nullptr : caps->GetSproutHatTooth(key);
  return cap && cap->GetToothActor()->GetVisibility() ? cap : nullptr;
}

// The cap on the id (a visible one only, or any) when there is one, else the tooth.
ToothObject* OcclusalInterferenceObject::BodyOf(ToothID id, bool visibleCapsOnly) const {
  if (visibleCapsOnly) {
    if (ToothObject* cap = VisibleCap(id)) return cap;
  } else if (SproutHatObject* caps = m_data ? m_data->GetSproutHatObject() : nullptr) {
    const int key = caps->FindSproutHat(id);
    if (ToothObject* cap = key == -1 ? nullptr : caps->GetSproutHatTooth(key)) return cap;
  }
  return m_data ? m_data->GetMouthObject()->GetToothObject(id) : nullptr;
}

struct OcclusalInterferenceObject::Centres {
  std::array<bool, 33> present{};
  std::array<CVector3d, 33> at;
};

OcclusalInterferenceObject::Centres OcclusalInterferenceObject::BodyCentres() const {
  Centres centres;
  for (ToothID h = 1; h <= 32; ++h) {
    ToothObject* body = BodyOf(h, true);
    if (!body || body->GetIsPullOut()) continue;
    centres.present[h] = true;
    centres.at[h] = CentreOf(body);
  }
  return centres;
}

void OcclusalInterferenceObject::FindOpposingTeeth(ToothID id) { FindOpposingTeeth(id, BodyCentres()); }

void OcclusalInterferenceObject::FindOpposingTeeth(ToothID id, const Centres& centres) {
  MouthObject* mouth = m_data ? m_data->GetMouthObject() : nullptr;
  ToothObject* tooth = mouth ? mouth->GetToothObject(id) : nullptr;
  if (!tooth) return;
  std::array<ToothID, 3>& row = m_opposing[id];
  row = {kNoTooth, kNoTooth, kNoTooth};
  const CVector3d centre = CentreOf(tooth);
  const ToothID first = id < 17 ? 17 : 1;
  double best = 1000.0;
  for (ToothID h = first; h < first + 16; ++h) {
    if (!centres.present[h]) continue;
    const double distance = (centres.at[h] - centre).Length();
    if (distance < best) {
      best = distance;
      row[0] = h;
    }
  }
  const ToothID nearest = row[0];
  if (nearest == kNoTooth) return;
  // A neighbour is the capped id nearest to it on the way from the nearest
  // tooth, when a cap stands in between.
  if (ToothObject* previous = mouth->GetPreviousTooth(nearest, true)) {
    row[1] = previous->GetToothID();
    for (ToothID k = nearest - 1; k >= previous->GetToothID(); --k)
      if (HasCap(k)) {
        row[1] = k;
        break;
      }
  }
  if (ToothObject* next = mouth->GetNextTooth(nearest, true)) {
    row[2] = next->GetToothID();
    for (ToothID k = next->GetToothID(); k > nearest; --k)
      if (HasCap(k)) {
        row[2] = k;
        break;
      }
  }
}

void OcclusalInterferenceObject::BuildPairs() {
  std::vector<std::pair<ToothID, ToothID>> keys;
  auto listed = [&keys](ToothID a, ToothID b) {
    return std::any_of(keys.begin(), keys.end(), [a, b](const std::pair<ToothID, ToothID>& k) {
      return (k.first == a && k.second == b) || (k.first == b && k.second == a);
    });
  };
  for (ToothID id = 1; id <= 32; ++id)
    for (ToothID other : m_opposing[id])
      if (other != kNoTooth && !listed(id, other)) keys.emplace_back(id, other);
  bool same = keys.size() == m_pairs.size();
  for (std::size_t i = 0; same && i < keys.size(); ++i)
    same = m_pairs[i].toothA == keys[i].first && m_pairs[i].toothB == keys[i].second;
  if (same) {
    // The same pairs as before (the usual case): the entries stay, so their
    // points are not freed here one by one but replaced where each pair is
    // measured again; what is not measured again is emptied after the run.
    for (IntersectionPoints& entry : m_pairs) entry.pairDepth = IntersectionPoints().pairDepth;
    return;
  }
  m_pairs.clear();
  for (const auto& [a, b] : keys) {
    IntersectionPoints entry;
    entry.toothA = a;
    entry.toothB = b;
    m_pairs.push_back(std::move(entry));
  }
}

int OcclusalInterferenceObject::FindPair(ToothID a, ToothID b) const {
  for (std::size_t i = 0; i < m_pairs.size(); ++i)
    if ((m_pairs[i].toothA == a && m_pairs[i].toothB == b) || (m_pairs[i].toothA == b && m_pairs[i].toothB == a))
      return static_cast<int>(i);
  return -1;
}

bool OcclusalInterferenceObject::PreparePair(ToothID a, ToothID b, PairJob& job) {
  if (a == kNoTooth || b == kNoTooth) return false;
  job.entry = FindPair(a, b);
  if (job.entry == -1) return false;
  // Mesh A is a visible cap's; mesh B a cap's whenever one stands there.
  ToothObject* bodyA = BodyOf(a, true);
  ToothObject* bodyB = BodyOf(b, false);
  if (!bodyA || !bodyB) return false;
  job.a = a;
  job.b = b;
  job.meshA = bodyA->GetCrownPolyData();
  job.meshB = bodyB->GetCrownPolyData();
  // The parts, made on this thread, take the placements' matrices and the
  // trees (built there when missing): the workers only query.
  job.placeA = PlacementOf(bodyA);
  job.placeB = PlacementOf(bodyB);
  return true;
}

void OcclusalInterferenceObject::RunPairs(std::vector<PairJob>& jobs) {
  if (jobs.empty()) return;
  const std::int64_t start = TickCount();
  WorkerPool& pool = Pool();
  // A pair in contact holds most of the work: its two sides first, then the
  // vertex groups they leave, then the pair's finish, each a task of its
  // own, so that the threads share the few deep pairs instead of waiting on
  // the slowest one. The tasks of all pairs go through one queue: a side's
  // groups are queued as soon as both sides of its pair are done, and a
  // pair finishes with its last group, so no thread waits at a barrier
  // between the steps while another still works on an earlier one.
  std::vector<std::unique_ptr<CPenetrationParts>> parts;
  parts.reserve(jobs.size());
  for (PairJob& job : jobs)
    parts.push_back(
        // Only the points behind are kept: no value array for every point.
        std::make_unique<CPenetrationParts>(job.meshA, job.placeA, job.meshB, job.placeB, nullptr, nullptr));
  // Each job's entry is filled by its worker too when no two jobs share one.
  std::vector<char> taken(m_pairs.size(), 0);
  bool distinct = true;
  for (const PairJob& job : jobs) distinct = distinct && !taken[static_cast<std::size_t>(job.entry)]++;
  auto finish = [&](std::size_t i) {
    PairJob& job = jobs[i];
    job.result = parts[i]->Finish();
    parts[i]->Behind(0, job.behindA);
    parts[i]->Behind(1, job.behindB);
    if (distinct) {
      FillEntry(m_pairs[static_cast<std::size_t>(job.entry)], job);
      job.stored = true;
    }
  };
  const std::size_t threads = std::min<std::size_t>(pool.WorkerCount() + 1, 2 * jobs.size());
  PairTasks tasks(jobs.size(), threads);
  pool.ParallelFor(threads, [&](std::size_t) {
    tasks.Drain([&](const PairTasks::Task& task, std::vector<PairTasks::Task>& next) {
      CPenetrationParts& pair = *parts[task.pair];
      switch (task.kind) {
        case PairTasks::kSide:
          pair.RunSide(task.index);
          if (tasks.SideDone(task.pair)) {
            const std::size_t groups = pair.PrepareGroups();
            tasks.SetGroups(task.pair, groups);
            for (std::size_t g = 0; g < groups; g += kGroupRun)
              next.push_back({PairTasks::kGroup, task.pair, g, std::min(kGroupRun, groups - g)});
            if (groups == 0) finish(task.pair);
          }
          break;
        case PairTasks::kGroup:
          for (std::size_t g = task.index; g < task.index + task.count; ++g) pair.RunGroup(g);
          if (tasks.GroupsDone(task.pair, task.count)) finish(task.pair);
          break;
      }
    });
  });
  tasks.RethrowFirstError();
  // The pairs share the threads, so each reports the time of the whole run.
  const std::int64_t milliseconds = TickCount() - start;
  for (PairJob& job : jobs) job.milliseconds = milliseconds;
}

void OcclusalInterferenceObject::StorePair(const PairJob& job) {
  if (!job.stored) FillEntry(m_pairs[static_cast<std::size_t>(job.entry)], job);
  LOG_NOTICE(" SubCalcPointsDeepthInfo1! time:", job.milliseconds);
}

void OcclusalInterferenceObject::CalcPairDepths() {
  MouthObject* mouth = m_data ? m_data->GetMouthObject() : nullptr;
  if (!mouth) return;
  const Centres centres = BodyCentres();
  for (ToothID id = 1; id <= 32; ++id) FindOpposingTeeth(id, centres);
  BuildPairs();
  // The workers wake while the pairs' parts are made: two tasks a pair to start with.
  Pool().Wake(2 * m_pairs.size());
  std::vector<PairJob> jobs;
  for (const IntersectionPoints& entry : m_pairs) {
    ToothObject* tooth = mouth->GetToothObject(entry.toothA);
    if (!tooth || tooth->GetIsPullOut()) continue;
    PairJob job;
    if (PreparePair(entry.toothA, entry.toothB, job)) jobs.push_back(std::move(job));
  }
  RunPairs(jobs);
  std::vector<char> measured(m_pairs.size(), 0);
  for (const PairJob& job : jobs) {
    StorePair(job);
    measured[static_cast<std::size_t>(job.entry)] = 1;
  }
  // An entry kept from the last update whose pair was not measured now holds no points.
  for (std::size_t i = 0; i < m_pairs.size(); ++i)
    if (!measured[i]) {
      m_pairs[i].pointDepthsA.clear();
      m_pairs[i].pointDepthsB.clear();
    }
}

void OcclusalInterferenceObject::CalcToothDepths(ToothObject* tooth) {
  const std::int64_t start = TickCount();
  MouthObject* mouth = m_data->GetMouthObject();
  const ToothID id = tooth->GetToothID();
  Pool().Wake(2 * static_cast<std::size_t>(std::count_if(m_opposing[id].begin(), m_opposing[id].end(),
                                                         [](ToothID other) { return other != kNoTooth; })));
  std::vector<PairJob> jobs;
  for (ToothID other : m_opposing[id]) {
    ToothObject* facing = mouth->GetToothObject(other);
    if (!facing || facing->GetIsPullOut()) continue;
    PairJob job;
    if (PreparePair(id, other, job)) jobs.push_back(std::move(job));
  }
  RunPairs(jobs);
  for (const PairJob& job : jobs) StorePair(job);
  std::cout << "Toothid: " << id << ";  occlusal time: " << TickCount() - start << std::endl;
}

void OcclusalInterferenceObject::Update(bool force) {
  if (force || m_pairs.empty()) KeepingLastDepthsOnFailure([this] { CalcPairDepths(); });
}

void OcclusalInterferenceObject::UpdateTooth(ToothID id, bool depthsOnly) {
  ToothObject* tooth = m_data && id >= 1 && id <= 32 ? m_data->GetMouthObject()->GetToothObject(id) : nullptr;
  if (!tooth) return;
  KeepingLastDepthsOnFailure([&] {
    if (!depthsOnly) FindOpposingTeeth(id);
    CalcToothDepths(tooth);
  });
}

void OcclusalInterferenceObject::KeepingLastDepthsOnFailure(const std::function<void()>& update) {
  const std::array<std::array<ToothID, 3>, 33> opposing = m_opposing;
  std::vector<IntersectionPoints> pairs = m_pairs;
  try {
    update();
  } catch (const std::exception& error) {
    LOG_ERR("the contact depths could not be measured (", error.what(), "); the last ones stay");
    m_opposing = opposing;
    m_pairs = std::move(pairs);
  } catch (...) {
    LOG_ERR("the contact depths could not be measured; the last ones stay");
    m_opposing = opposing;
    m_pairs = std::move(pairs);
  }
}

void OcclusalInterferenceObject::GetTeethDepthInfo(std::map<ToothID, double>& depths) const {
  auto merge = [&depths](ToothID id, const std::map<std::int64_t, double>& points) {
    double m = 10.0;
    for (const auto& point : points) m = std::min(m, point.second);
    auto [slot, inserted] = depths.emplace(id, m);
    if (!inserted) slot->second = std::min(slot->second, m);
  };
  for (const IntersectionPoints& entry : m_pairs) {
    merge(entry.toothA, entry.pointDepthsA);
    merge(entry.toothB, entry.pointDepthsB);
  }
}

double OcclusalInterferenceObject::GetToothMinDepth(ToothID id) const {
  double m = 0.0;
  for (const IntersectionPoints& entry : m_pairs) {
    if (entry.toothA == id)
      for (const auto& point : entry.pointDepthsA) m = std::min(m, point.second);
    if (entry.toothB == id)
      for (const auto& point : entry.pointDepthsB) m = std::min(m, point.second);
  }
  return m;
}

void OcclusalInterferenceObject::GetToothDepthPoints(ToothID id, std::map<std::int64_t, double>& points) const {
  points.clear();
  for (const IntersectionPoints& entry : m_pairs) {
    if (!(entry.pairDepth < 0)) continue;
    if (entry.toothA == id) points.insert(entry.pointDepthsA.begin(), entry.pointDepthsA.end());
    if (entry.toothB == id) points.insert(entry.pointDepthsB.begin(), entry.pointDepthsB.end());
  }
}

bool OcclusalInterferenceObject::HasDepthInfo(ToothID id) const {
  std::map<std::int64_t, double> points;
  GetToothDepthPoints(id, points);
  return !points.empty();
}

double OcclusalInterferenceObject::DepthColourValue(double depth) {
  if (depth > -0.1) return 1;
  if (depth > -0.4) return -1;
  if (depth > -0.5) return -2;
  return -3;
}

void OcclusalInterferenceObject::ShowToothDepthColour(ToothID id, bool show) {
  MouthObject* mouth = m_data ? m_data->GetMouthObject() : nullptr;
  if (!mouth) return;
  ToothObject* target = mouth->GetToothObject(id);
  if (ToothObject* cap = VisibleCap(id)) {
    if (target) target->GetToothActor()->GetMapper()->ScalarVisibilityOff();
    target = cap;
  }
  if (!target) return;
  vtkPolyData* crown = target->GetCrownPolyData();
  vtkPolyData* mesh = target->GetToothPolyData();
  vtkActor* actor = target->GetToothActor();
  if (!crown || !mesh || !actor) return;
  if (mesh->GetNumberOfCells() > 0) mesh->BuildLinks();

  std::map<std::int64_t, double> depths;
  GetToothDepthPoints(id, depths);

  vtkPointData* pointData = mesh->GetPointData();
  vtkSmartPointer<vtkDoubleArray> colours = vtkDoubleArray::SafeDownCast(pointData->GetArray("colorLup"));
  if (colours) {
    colours->Reset();
  } else {
    // Another type under the name is replaced.
    pointData->RemoveArray("colorLup");
    colours = vtkSmartPointer<vtkDoubleArray>::New();
    colours->SetName("colorLup");
  }
  colours->SetNumberOfComponents(1);
  pointData->SetScalars(colours);
  colours->SetNumberOfTuples(mesh->GetNumberOfPoints());
  colours->Fill(1.0);
  for (const auto& [vertex, depth] : depths) {
    if (vertex < 0 || vertex >= crown->GetNumberOfPoints()) continue;
    double x[3];
    crown->GetPoint(vertex, x);
    const vtkIdType p = mesh->FindPoint(x);
    if (p < 0) continue;
    double y[3];
    mesh->GetPoint(p, y);
    // The crown's point must be a point of the tooth mesh, not just near one.
    if (vtkMath::Distance2BetweenPoints(x, y) > kSamePoint * kSamePoint) continue;
    colours->SetValue(p, DepthColourValue(depth));
  }
  colours->Modified();
  pointData->SetActiveScalars("colorLup");
  actor->GetMapper()->SetScalarVisibility(show && !depths.empty());
}

void OcclusalInterferenceObject::SubCalcPointsDeepthInfo(ToothID a, vtkSmartPointer<vtkTransform> ta, ToothID b,
                                                         vtkSmartPointer<vtkTransform> tb, IntersectionPoints& entry) {
  const std::int64_t start = TickCount();
  if (a == kNoTooth || b == kNoTooth || !m_data) return;
  MouthObject* mouth = m_data->GetMouthObject();
  ToothObject* toothA = mouth->GetToothObject(a);
  ToothObject* toothB = mouth->GetToothObject(b);
  if (!toothA || !toothB) return;
  vtkSmartPointer<vtkPolyData> meshA = toothA->GetDecimatedToothPolyData();
  vtkSmartPointer<vtkPolyData> meshB = toothB->GetDecimatedToothPolyData();
  auto valuesA = vtkSmartPointer<vtkDoubleArray>::New();
  auto valuesB = vtkSmartPointer<vtkDoubleArray>::New();
  const ToothCollision result =
      CPolydataMethods::distance_mesh_2_mesh(meshA, ta, meshB, tb, DirectionOf(a, b), valuesA, valuesB);
  entry.pairDepth = result.m_Distance;
  if (entry.pairDepth < 0) {
    entry.pointDepthsA.clear();
    entry.pointDepthsB.clear();
    for (vtkIdType i = 0; i < valuesA->GetNumberOfTuples(); ++i) entry.pointDepthsA[i] = valuesA->GetValue(i);
    for (vtkIdType i = 0; i < valuesB->GetNumberOfTuples(); ++i) entry.pointDepthsB[i] = valuesB->GetValue(i);
  }
  LOG_NOTICE(" SubCalcPointsDeepthInfo1! time:", TickCount() - start);
}
