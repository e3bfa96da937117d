#pragma once

#include <atomic>
#include <chrono>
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
  // A loop of about `items` items is coming soon: that many workers wake
  // now and watch for it a short while (kWakeMicroseconds) before sleeping
  // again, so that their wake-up overlaps the caller's preparations.
  void Wake(std::size_t items);
  static constexpr int kWakeMicroseconds = 2000;
  // Looks at `done` until it holds or `until` has passed, pausing between
  // looks with a processor hint (no system call): for a value another
  // thread is about to change, where sleeping would wake too late. Gives
  // done()'s last answer.
  template <class Done>
  static bool Watch(const Done& done, std::chrono::steady_clock::time_point until) {
    for (int k = 1; !done(); ++k) {
      if (k % 64 == 0 && std::chrono::steady_clock::now() >= until) return done();
      Relax();
    }
    return true;
  }

 private:
  static void Relax();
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
  std::atomic<bool> m_posted{false};  // m_loop set, for the workers watching without the mutex
  std::chrono::steady_clock::time_point m_watchUntil;  // woken workers watch for a loop until then
  // Workers holding m_loop; written under m_mutex, watched without it.
  std::atomic<unsigned> m_inside{0};
  bool m_stop = false;
};
