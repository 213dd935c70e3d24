/*
 * Checks that the parallel loop runs each index once, uses the threads asked for, hands on errors
 * and gives its workers the floating-point state of the caller. Tests that must see several
 * threads let every index wait in a Rendezvous, since otherwise one quick thread could take them
 * all. Results go to one element per index and are read after the loop has returned, so they need
 * no lock. The death tests run in a child process, because their faults end it.
 */
#include "common/parallel.h"

#include <gtest/gtest.h>
#include <sched.h>

#include <atomic>
#include <cfenv>
#include <cmath>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "common/expect_run_ends.h"
#include "common/fail.h"

namespace {

// Blocks each of n indices until all n have started, so that each of n threads takes exactly one.
struct Rendezvous {
  explicit Rendezvous(int n) : n(n) {}
  // Returns only when n calls have been made. A waiting thread cannot take another index, so the
  // loop needs n indices and n threads at once; with fewer it would spin for ever.
  void arrive() {
    arrived.fetch_add(1);
    while (arrived.load() < n) std::this_thread::yield();
  }
  int n;
  std::atomic<int> arrived{0};
};

TEST(AvailableThreads, CountsTheCpusOfTheAffinityMask) {
  EXPECT_GE(available_threads(), 1);
  EXPECT_LE(available_threads(), static_cast<int>(std::thread::hardware_concurrency()));
  // A thread limited to one CPU, as taskset limits a process, may use one thread.
  int limited = 0;
  // On Linux, pid 0 names the calling thread, so the narrowed mask stays with this short-lived
  // thread and the tests that follow keep their CPUs.
  std::thread probe([&limited] {
    cpu_set_t one;
    CPU_ZERO(&one);
    // The CPU the thread is running on is one it may use, whereas a fixed number might lie outside
    // the mask of the process.
    CPU_SET(sched_getcpu(), &one);
    // A failed ASSERT leaves only the lambda; limited then stays 0 and the check after the join
    // fails too.
    ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
    limited = available_threads();
  });
  probe.join();
  EXPECT_EQ(limited, 1);
}

// The pairs include an empty loop and more threads than indices, such as 64 threads for 7.
TEST(ParallelFor, EachIndexOnceWhateverTheThreads) {
  for (int n : {0, 1, 2, 7, 1000}) {
    for (int threads : {1, 2, 3, 8, 64}) {
      std::vector<int> calls(n + 1, 0);
      std::vector<double> values(n + 1, 0.0);
      parallel_for(n, threads, [&](int i) {
        ++calls[i];
        double s = 0.0;
        for (int k = 1; k <= i; ++k) s += std::sqrt(static_cast<double>(k)) / i;
        values[i] = s;
      });
      for (int i = 1; i <= n; ++i) {
        ASSERT_EQ(calls[i], 1) << "n " << n << " threads " << threads << " index " << i;
        double s = 0.0;
        for (int k = 1; k <= i; ++k) s += std::sqrt(static_cast<double>(k)) / i;
        // Exact equality holds because the whole sum for an index is built in the same order on
        // one thread.
        ASSERT_EQ(values[i], s);
      }
      EXPECT_EQ(calls[0], 0);
    }
  }
}

TEST(ParallelFor, LoopsInsideLoopsAndFromOtherThreadsDoEveryIndex) {
  std::vector<std::vector<int>> inner(9, std::vector<int>(21, 0));
  // Adding instead of assigning exposes a repeated index: running i = 2, j = 3 twice would leave
  // 12, not 6.
  parallel_for(8, 4, [&](int i) { parallel_for(20, 4, [&](int j) { inner[i][j] += i * j; }); });
  std::vector<int> outside(51, 0);
  std::thread other([&outside] { parallel_for(50, 4, [&](int i) { outside[i] += i; }); });
  other.join();
  for (int i = 1; i <= 8; ++i)
    for (int j = 1; j <= 20; ++j) EXPECT_EQ(inner[i][j], i * j);
  for (int i = 1; i <= 50; ++i) EXPECT_EQ(outside[i], i);
}

TEST(ParallelFor, UsesTheThreadsAskedFor) {
  const int threads = 4;
  Rendezvous all(threads);
  std::vector<std::thread::id> ids(threads + 1);
  // All four indices are held until the last has started, so a thread that served two of them
  // cannot occur and the ids must differ.
  parallel_for(threads, threads, [&](int i) {
    ids[i] = std::this_thread::get_id();
    all.arrive();
  });
  for (int i = 1; i <= threads; ++i)
    for (int j = i + 1; j <= threads; ++j) EXPECT_NE(ids[i], ids[j]);
}

TEST(ParallelFor, RethrowsTheLowestFailedIndexOnTheCaller) {
  struct Case {
    int n, threads;
    std::vector<int> failing;
    int expected;
  };
  // Where all three indices throw, 1 must win whichever thread throws first. Where only index 200
  // throws, the 199 before it must all have run.
  const Case cases[] = {
      {10, 1, {4, 7}, 4},   {10, 4, {4, 7}, 4},    {1000, 8, {900, 5, 600}, 5},
      {3, 3, {3, 2, 1}, 1}, {200, 16, {200}, 200},
  };
  for (const Case& c : cases) {
    std::vector<char> fails(c.n + 1, 0);
    for (int i : c.failing) fails[i] = 1;
    std::vector<std::atomic<int>> ran(c.n + 1);
    std::string message;
    try {
      parallel_for(c.n, c.threads, [&](int i) {
        ran[i].store(1);
        // The index is marked as run before it throws. Indices above the expected one may or may
        // not have run, so nothing is checked about them.
        if (fails[i]) throw std::runtime_error("index " + std::to_string(i));
      });
    } catch (const std::runtime_error& e) {
      message = e.what();
    }
    EXPECT_EQ(message, "index " + std::to_string(c.expected)) << c.n << " " << c.threads;
    // Every index below the failing one did its work, as it would have serially.
    for (int i = 1; i < c.expected; ++i) EXPECT_EQ(ran[i].load(), 1) << i;
  }
}

TEST(ParallelFor, RunEndingErrorOfAWorkerEndsTheRunOnTheCaller) {
  EXPECT_RUN_ENDS(parallel_for(64, 4,
                               [](int i) {
                                 // Just one index fails, so the message is the same whichever
                                 // thread takes it.
                                 if (i == 37) fail("variable " + std::to_string(i) + " is bad");
                               }),
                  "^variable 37 is bad$");
}

TEST(ParallelFor, WorkersRunWithTheCallersTrapsAndRounding) {
  const int threads = 3;
  // The mask changes from round to round, so a thread kept from an earlier loop must take over the
  // new one, and drop its old traps when it is 0.
  for (int traps : {0, FE_DIVBYZERO | FE_INVALID | FE_OVERFLOW, FE_INVALID}) {
    // Flags raised by earlier work are cleared first, since on some hardware enabling the trap of
    // a flag still set can fault at once.
    std::feclearexcept(FE_ALL_EXCEPT);
    fedisableexcept(FE_ALL_EXCEPT);
    feenableexcept(traps);
    // Differs from the default rounding to nearest, so a worker left at the default is noticed.
    std::fesetround(FE_TOWARDZERO);
    Rendezvous all(threads);
    std::vector<int> seen_traps(threads + 1, -1), seen_rounding(threads + 1, -1);
    parallel_for(threads, threads, [&](int i) {
      seen_traps[i] = fegetexcept();
      seen_rounding[i] = std::fegetround();
      all.arrive();
    });
    // The defaults come back before the checks, so that a failed check is reported without traps.
    fedisableexcept(FE_ALL_EXCEPT);
    std::fesetround(FE_TONEAREST);
    for (int i = 1; i <= threads; ++i) {
      EXPECT_EQ(seen_traps[i], traps) << i;
      EXPECT_EQ(seen_rounding[i], FE_TOWARDZERO) << i;
    }
  }
}

TEST(ParallelForDeathTest, DivisionByZeroInAWorkerEndsTheRunWithTheFaultMessage) {
  // This style starts the test program afresh for the child; after a plain fork the pool threads
  // of earlier tests would be gone.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        trap_arithmetic_faults();
        const int threads = 2;
        Rendezvous all(threads);
        const std::thread::id caller = std::this_thread::get_id();
        volatile double zero = 0.0;
        parallel_for(threads, threads, [&](int) {
          // Keeps the caller from taking both indices, which would leave no worker to divide.
          all.arrive();
          if (std::this_thread::get_id() != caller) {
            // The volatile operands force the division to happen at run time; if it raised no
            // fault, the child would exit with 0 and fail the test.
            volatile double q = 1.0 / zero;
            (void)q;
          }
        });
        std::exit(0);
      },
      testing::ExitedWithCode(1), "arithmetic fault");
}

// Workers that fault at the same moment end the run with one message, not one each.
TEST(ParallelForDeathTest, FaultsOnSeveralWorkersAtOnceGiveOneMessage) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        trap_arithmetic_faults();
        const int threads = 4;
        Rendezvous all(threads);
        volatile double zero = 0.0;
        parallel_for(threads, threads, [&](int) {
          // Releases the four threads together, the caller included, so that their faults fall as
          // close to each other as possible.
          all.arrive();
          volatile double q = 1.0 / zero;
          (void)q;
        });
        std::exit(0);
      },
      testing::ExitedWithCode(1), "^Error: arithmetic fault[^\n]*\n$");
}

}  // namespace
