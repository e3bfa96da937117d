#pragma once

#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "core/MolvraLibExport.h"

// A fixed set of worker threads, started once and joined at destruction,
// that runs the items of a loop beside the calling thread. The calling
// thread takes items too, so a pool without workers runs the loop serially.
// Callers on several threads take turns: one loop runs at a time.
// Not re-entrant: a ParallelFor called from inside an item (of any pool)
// runs its items serially on that thread instead of waiting for workers
// that are busy with the outer loop.
class MOLVRALIB_API WorkerPool {
 public:
  // How a worker is started (std::thread when empty). A start that throws
  // std::system_error leaves the pool with the workers started so far.
  using ThreadStarter = std::function<std::thread(std::function<void()>)>;

  // `workers` besides the caller; the hardware's threads less one when 0.
  explicit WorkerPool(unsigned workers = 0, const ThreadStarter& starter = {});
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  // The process's pool, made on first use with the default size.
  static WorkerPool& Shared();

  unsigned WorkerCount() const { return static_cast<unsigned>(m_threads.size()); }
  // item(i) for every i below `count`, each exactly once, in no set order,
  // on the workers and this thread; returns when every item has finished.
  // When items throw, the items not yet begun are skipped and the first
  // exception is rethrown here; the pool stays usable.
  void ParallelFor(std::size_t count, const std::function<void(std::size_t)>& item);

 private:
  struct Loop;
  void WorkerMain();
  void Stop();
  // Takes the loop's items until none is left.
  static void Drain(Loop& loop);

  std::vector<std::thread> m_threads;
  std::mutex m_callMutex;  // one loop at a time
  std::mutex m_mutex;      // guards the fields below
  std::condition_variable m_wake;
  std::condition_variable m_finished;
  Loop* m_loop = nullptr;
  unsigned m_inside = 0;  // workers holding m_loop
  bool m_stop = false;
};
