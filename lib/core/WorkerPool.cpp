#include "core/WorkerPool.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <system_error>
#include <thread>
#include <utility>

#if defined(__x86_64__) || defined(_M_X64) || defined(__i386__)
#include <immintrin.h>
#endif

#include "core/ConsoleLog.h"

namespace {

// Set while this thread runs an item, so that a nested loop runs serially.
thread_local bool t_inItem = false;

}  // namespace

struct WorkerPool::Loop {
  std::size_t count = 0;
  const std::function<void(std::size_t)>* item = nullptr;
  std::atomic<std::size_t> next{0};
  std::atomic<bool> failed{false};
  std::mutex errorMutex;
  std::exception_ptr error;
};

WorkerPool::WorkerPool(unsigned workers, const ThreadStarter& starter) {
  if (workers == 0) workers = std::max(1u, std::thread::hardware_concurrency()) - 1;
  m_threads.reserve(workers);
  try {
    for (unsigned k = 0; k < workers; ++k) {
      std::function<void()> main = [this] { WorkerMain(); };
      m_threads.push_back(starter ? starter(std::move(main)) : std::thread(std::move(main)));
    }
  } catch (const std::system_error& error) {
    // The loops run on the workers there are, and the caller.
    LOG_WARNING("worker thread not started: ", error.what());
  } catch (...) {
    Stop();
    throw;
  }
}

WorkerPool::~WorkerPool() { Stop(); }

void WorkerPool::Stop() {
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_stop = true;
  }
  m_wake.notify_all();
  for (std::thread& thread : m_threads)
    if (thread.joinable()) thread.join();
  m_threads.clear();
}

WorkerPool& WorkerPool::Shared() {
  static WorkerPool pool;
  return pool;
}

void WorkerPool::Drain(Loop& loop) {
  const bool outer = t_inItem;
  t_inItem = true;
  for (std::size_t i = loop.next++; i < loop.count; i = loop.next++) {
    if (loop.failed.load(std::memory_order_relaxed)) continue;
    try {
      (*loop.item)(i);
    } catch (...) {
      std::lock_guard<std::mutex> lock(loop.errorMutex);
      if (!loop.error) loop.error = std::current_exception();
      loop.failed = true;
    }
  }
  t_inItem = outer;
}

void WorkerPool::WorkerMain() {
  std::unique_lock<std::mutex> lock(m_mutex);
  for (;;) {
    m_wake.wait(lock, [this] {
      return m_stop || (m_loop && m_loop->next.load() < m_loop->count) ||
             std::chrono::steady_clock::now() < m_watchUntil;
    });
    if (m_stop) return;
    if (!m_loop || m_loop->next.load() >= m_loop->count) {
      // Woken ahead of a loop: watch for it until it comes or the time is up.
      const auto until = m_watchUntil;
      lock.unlock();
      Watch([this] { return m_posted.load(std::memory_order_acquire); }, until);
      lock.lock();
      // Past the watch, the wait's test fails and the worker sleeps.
      continue;
    }
    Loop* loop = m_loop;
    ++m_inside;
    lock.unlock();
    Drain(*loop);
    lock.lock();
    if (--m_inside == 0) m_finished.notify_all();
  }
}

void WorkerPool::Relax() {
#if defined(__x86_64__) || defined(_M_X64) || defined(__i386__)
  _mm_pause();
#else
  std::this_thread::yield();
#endif
}

void WorkerPool::Wake(std::size_t items) {
  if (t_inItem || m_threads.empty() || items < 2) return;
  const std::size_t wanted = std::min<std::size_t>(items - 1, m_threads.size());
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_watchUntil = std::chrono::steady_clock::now() + std::chrono::microseconds(kWakeMicroseconds);
  }
  if (wanted == m_threads.size())
    m_wake.notify_all();
  else
    for (std::size_t k = 0; k < wanted; ++k) m_wake.notify_one();
}

void WorkerPool::ParallelFor(std::size_t count, const std::function<void(std::size_t)>& item) {
  if (count == 0) return;
  if (t_inItem || m_threads.empty() || count == 1) {
    for (std::size_t i = 0; i < count; ++i) item(i);
    return;
  }
  std::lock_guard<std::mutex> call(m_callMutex);
  Loop loop;
  loop.count = count;
  loop.item = &item;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_loop = &loop;
    m_posted.store(true, std::memory_order_release);
  }
  // Only as many workers as there are items beside the caller's first.
  const std::size_t wanted = std::min<std::size_t>(count - 1, m_threads.size());
  if (wanted == m_threads.size())
    m_wake.notify_all();
  else
    for (std::size_t k = 0; k < wanted; ++k) m_wake.notify_one();
  Drain(loop);
  // Every item has been taken. The last ones usually end within a few
  // microseconds of this thread's, so watch for that a while before sleeping
  // (a wake-up costs a tenth of a millisecond or more).
  Watch([this] { return m_inside.load(std::memory_order_acquire) == 0; },
        std::chrono::steady_clock::now() + std::chrono::microseconds(500));
  {
    // The workers still inside finish theirs.
    std::unique_lock<std::mutex> lock(m_mutex);
    m_finished.wait(lock, [this] { return m_inside == 0; });
    m_loop = nullptr;
    m_posted.store(false, std::memory_order_relaxed);
    // The loop came: workers woken for it do not watch for another.
    m_watchUntil = {};
  }
  if (loop.error) std::rethrow_exception(loop.error);
}
