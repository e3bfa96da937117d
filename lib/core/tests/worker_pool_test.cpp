/*
 * Runs loops through WorkerPool::ParallelFor and compares what the items wrote with the values a
 * serial loop gives. The results are read without a lock right after ParallelFor returns, so the
 * tests also depend on it returning only when its items are done. Beyond plain loops they cover
 * throwing items, several callers at once, loops inside items, threads that fail to start, and the
 * waking and sleeping of workers.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <ctime>
#include <functional>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "core/WorkerPool.h"

namespace {

// A value that differs for every index, so that a slot written by the wrong
// item shows.
std::uint64_t Mix(std::size_t i) {
  // Multiplying by an odd number and the shift with exclusive or can both be undone in 64 bits, so
  // two indexes cannot share a value. The + 1 keeps index 0 from giving 0, which is what an
  // unwritten slot holds.
  std::uint64_t x = i * 0x9E3779B97F4A7C15ull + 1;
  x ^= x >> 31;
  return x * 0xBF58476D1CE4E5B9ull;
}

}  // namespace

TEST(WorkerPoolTest, EveryItemRunsOnceAndTheSlotsEqualTheSerialLoop) {
  struct Row {
    unsigned workers;
    std::size_t count;
  };
  // Two items for 3 workers and seven for 14 leave threads without work, while the large counts
  // give each thread many items.
  for (const Row& row : {Row{1, 1}, Row{1, 2}, Row{3, 2}, Row{3, 1000}, Row{14, 7}, Row{14, 100000}}) {
    SCOPED_TRACE(std::to_string(row.workers) + " workers, " + std::to_string(row.count) + " items");
    WorkerPool pool(row.workers);
    ASSERT_EQ(pool.WorkerCount(), row.workers);
    std::vector<std::uint64_t> serial(row.count);
    for (std::size_t i = 0; i < row.count; ++i) serial[i] = Mix(i);
    // Several loops on the same threads: each starts from a clean state.
    for (int round = 0; round < 3; ++round) {
      std::vector<std::uint64_t> slots(row.count, 0);
      // Atomic, because an item run twice could be counted by two threads at the same moment.
      std::vector<std::atomic<int>> calls(row.count);
      pool.ParallelFor(row.count, [&](std::size_t i) {
        // Needs no lock: each item writes its own element and the vector does not grow during the
        // loop.
        slots[i] = Mix(i);
        ++calls[i];
      });
      EXPECT_EQ(slots, serial);
      // Mismatches are added up and checked once, so a broken pool gives one failure instead of up
      // to 100000.
      int wrong = 0;
      for (const std::atomic<int>& n : calls) wrong += n.load() != 1;
      EXPECT_EQ(wrong, 0);
    }
  }
}

TEST(WorkerPoolTest, ItemsRunOnTheWorkersBesideTheCaller) {
  WorkerPool pool(3);
  std::mutex mutex;
  std::set<std::thread::id> seen;
  // Items long enough that every thread gets some.
  pool.ParallelFor(64, [&](std::size_t) {
    // Sleeps before taking the lock. Under the lock the items would run one after another.
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    std::lock_guard<std::mutex> lock(mutex);
    seen.insert(std::this_thread::get_id());
  });
  EXPECT_GT(seen.size(), 1u);
  // Three workers and the calling thread make at most 4 ids.
  EXPECT_LE(seen.size(), 4u);
}

TEST(WorkerPoolTest, ZeroItemsCallNothing) {
  WorkerPool pool(2);
  int calls = 0;
  pool.ParallelFor(0, [&](std::size_t) { ++calls; });
  EXPECT_EQ(calls, 0);
}

TEST(WorkerPoolTest, AThrowingItemReachesTheCallerAndThePoolStaysUsable) {
  struct Row {
    unsigned workers;
    std::size_t count;
  };
  for (const Row& row : {Row{1, 1}, Row{1, 50}, Row{6, 5000}}) {
    SCOPED_TRACE(std::to_string(row.count) + " items");
    WorkerPool pool(row.workers);
    std::vector<std::atomic<int>> calls(row.count);
    try {
      pool.ParallelFor(row.count, [&](std::size_t i) {
        ++calls[i];
        // Index 0 is in every loop, so at least one item throws. Which failure reaches the caller
        // depends on timing, so the check below takes any multiple of 7.
        if (i % 7 == 0) throw std::runtime_error("item " + std::to_string(i));
      });
      ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& error) {
      const std::string what = error.what();
      EXPECT_EQ(what.rfind("item ", 0), 0u) << what;
      // Skips the five characters of "item ", so "item 14" gives 14.
      EXPECT_EQ(std::stoul(what.substr(5)) % 7, 0u) << what;
    }
    // Items are skipped after a failure, never run twice.
    for (std::size_t i = 0; i < row.count; ++i) EXPECT_LE(calls[i].load(), 1) << i;
    std::vector<std::uint64_t> slots(row.count, 0);
    // The same pool again: an error kept from the first loop would skip items or throw here.
    pool.ParallelFor(row.count, [&](std::size_t i) { slots[i] = Mix(i); });
    for (std::size_t i = 0; i < row.count; ++i) ASSERT_EQ(slots[i], Mix(i)) << i;
  }
}

TEST(WorkerPoolTest, CallersOnSeveralThreadsEachGetTheirOwnResults) {
  WorkerPool pool(4);
  constexpr std::size_t kCount = 20000;
  std::vector<std::vector<std::uint64_t>> results(4, std::vector<std::uint64_t>(kCount, 0));
  std::vector<std::thread> callers;
  // The index c is captured by value because the loop goes on changing it while the threads run.
  for (std::size_t c = 0; c < results.size(); ++c)
    callers.emplace_back([&, c] {
      // The offset gives each caller its own values: item 0 of caller 1 is Mix(20000), so a result
      // from another caller's loop does not match.
      for (int round = 0; round < 5; ++round)
        pool.ParallelFor(kCount, [&](std::size_t i) { results[c][i] = Mix(i + c * kCount); });
    });
  for (std::thread& caller : callers) caller.join();
  for (std::size_t c = 0; c < results.size(); ++c)
    for (std::size_t i = 0; i < kCount; ++i) ASSERT_EQ(results[c][i], Mix(i + c * kCount)) << c << " " << i;
}

TEST(WorkerPoolTest, ALoopInsideAnItemRunsOnThatThreadInsteadOfWaiting) {
  WorkerPool pool(3);
  std::vector<std::uint64_t> sums(16, 0);
  pool.ParallelFor(sums.size(), [&](std::size_t i) {
    const std::thread::id outer = std::this_thread::get_id();
    pool.ParallelFor(100, [&](std::size_t k) {
      EXPECT_EQ(std::this_thread::get_id(), outer);
      // A plain += is enough only because the inner items stay on the outer item's thread, as the
      // line above checks.
      sums[i] += Mix(i * 100 + k);
    });
  });
  for (std::size_t i = 0; i < sums.size(); ++i) {
    std::uint64_t expected = 0;
    for (std::size_t k = 0; k < 100; ++k) expected += Mix(i * 100 + k);
    EXPECT_EQ(sums[i], expected) << i;
  }
}

TEST(WorkerPoolTest, WorkersThatCannotStartLeaveTheLoopToTheOnesThatDid) {
  for (int startsBeforeFailing : {0, 2}) {
    SCOPED_TRACE(startsBeforeFailing);
    // Declared before the pool, since the start function refers to it.
    int started = 0;
    WorkerPool pool(5, [&](std::function<void()> main) {
      // With 2 allowed, the calls see 0 and 1 and start threads, and the third sees 2 and throws.
      // With 0 there are no workers and the caller has to run the whole loop.
      if (started++ >= startsBeforeFailing)
        throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
      return std::thread(std::move(main));
    });
    EXPECT_EQ(pool.WorkerCount(), static_cast<unsigned>(startsBeforeFailing));
    std::vector<std::uint64_t> slots(3000, 0);
    pool.ParallelFor(slots.size(), [&](std::size_t i) { slots[i] = Mix(i); });
    for (std::size_t i = 0; i < slots.size(); ++i) ASSERT_EQ(slots[i], Mix(i)) << i;
  }
}

// Woken workers watch for the coming loop for a short while only: the loop
// after a wake-up gets every item right, a wake-up with no loop after it
// leaves the workers asleep again (they stop using the processor), and a
// pool can be destroyed or woken from inside an item while they watch.
TEST(WorkerPoolTest, WokenWorkersTakeTheComingLoopAndSleepAgainWhenNoneComes) {
  WorkerPool pool(6);
  // The number given to Wake need not match the loop that follows, which has 5000 items each time.
  for (std::size_t items : {std::size_t{2}, std::size_t{7}, std::size_t{1000}}) {
    pool.Wake(items);
    std::vector<std::uint64_t> slots(5000, 0);
    pool.ParallelFor(slots.size(), [&](std::size_t i) {
      pool.Wake(items);  // inside an item: does nothing
      slots[i] = Mix(i);
    });
    for (std::size_t i = 0; i < slots.size(); ++i) ASSERT_EQ(slots[i], Mix(i)) << items << " " << i;
  }

  pool.Wake(1000);
  std::this_thread::sleep_for(std::chrono::microseconds(3 * WorkerPool::kWakeMicroseconds));
  // std::clock counts the processor time of the whole process, so busy workers show although this
  // thread sleeps.
  const std::clock_t before = std::clock();
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  // Six workers still watching would use about 1200 ms of processor time.
  EXPECT_LT(static_cast<double>(std::clock() - before) / CLOCKS_PER_SEC, 0.1);

  // Repeated so that destruction meets the freshly woken workers at different moments.
  for (int k = 0; k < 20; ++k) {
    WorkerPool shortLived(4);
    shortLived.Wake(100);
  }
}
