#include "common/parallel.h"

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <cfenv>
#include <climits>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

int available_threads() {
  cpu_set_t mask;
  CPU_ZERO(&mask);
  if (sched_getaffinity(0, sizeof mask, &mask) != 0) return 1;
  return std::max(1, CPU_COUNT(&mask));
}

namespace {

// One loop's shared state: the next index to hand out and the lowest index that threw.
struct Loop {
  Loop(const std::function<void(int)>& work, int n)
      : work(work), n(n), traps(fegetexcept()), rounding(std::fegetround()) {}
  const std::function<void(int)>& work;
  const int n;
  // Floating-point traps and the rounding mode belong to each thread, not to the process.
  const int traps;
  const int rounding;
  std::atomic<int> next{1};
  std::atomic<int> lowest_failed{INT_MAX};
  std::mutex failure_lock;
  std::exception_ptr failure;

  // Takes indices in ascending order until none is left or one above a failed index comes up.
  // Every index below the lowest failed one has then been handed out, so the failure kept at the
  // end is the one a serial loop would have met first.
  void run() {
    for (;;) {
      const int i = next.fetch_add(1, std::memory_order_relaxed);
      if (i > n || i > lowest_failed.load(std::memory_order_relaxed)) return;
      try {
        work(i);
      } catch (...) {
        std::lock_guard<std::mutex> hold(failure_lock);
        if (i < lowest_failed.load(std::memory_order_relaxed)) {
          lowest_failed.store(i, std::memory_order_relaxed);
          failure = std::current_exception();
        }
      }
    }
  }

  void run_as_worker() {
    std::feclearexcept(FE_ALL_EXCEPT);
    fedisableexcept(FE_ALL_EXCEPT);
    feenableexcept(traps);
    std::fesetround(rounding);
    run();
  }
};

// Set on the pool's threads, so that a loop inside a loop's work runs serially on its thread.
thread_local bool on_pool_thread = false;

// Threads kept between loops: starting and joining threads for each loop costs about 70 us a
// thread, more than many loops' work. The pool is never destroyed, so that a run ending from any
// thread never waits on, or joins, a thread of its own.
class Pool {
 public:
  // Runs loop on the calling thread and threads - 1 pool threads; returns when all are done.
  // Returns false, having run nothing, when another loop holds the pool.
  bool run(Loop& loop, int threads) {
    std::unique_lock<std::mutex> busy(in_use_, std::try_to_lock);
    if (!busy.owns_lock()) return false;
    {
      std::lock_guard<std::mutex> hold(lock_);
      while (static_cast<int>(workers_) < threads - 1) {
        std::thread(&Pool::serve, this, ++workers_).detach();
      }
      loop_ = &loop;
      wanted_ = threads - 1;
      active_ = threads - 1;
      ++generation_;
    }
    wake_.notify_all();
    loop.run();
    std::unique_lock<std::mutex> hold(lock_);
    done_.wait(hold, [this] { return active_ == 0; });
    loop_ = nullptr;
    return true;
  }

 private:
  // Pool thread `me` (1-based) joins each loop that wants at least `me` pool threads.
  void serve(int me) {
    on_pool_thread = true;
    long seen = 0;
    std::unique_lock<std::mutex> hold(lock_);
    for (;;) {
      wake_.wait(hold, [&] { return generation_ != seen; });
      seen = generation_;
      if (me > wanted_) continue;
      Loop* loop = loop_;
      hold.unlock();
      loop->run_as_worker();
      hold.lock();
      if (--active_ == 0) done_.notify_one();
    }
  }

  std::mutex in_use_;
  std::mutex lock_;
  std::condition_variable wake_;
  std::condition_variable done_;
  int workers_ = 0;
  Loop* loop_ = nullptr;
  int wanted_ = 0;
  int active_ = 0;
  long generation_ = 0;
};

Pool& pool() {
  static Pool* const shared = new Pool;
  return *shared;
}

}  // namespace

void parallel_for(int n, int threads, const std::function<void(int)>& work) {
  if (n <= 0) return;
  threads = std::max(1, std::min(threads, n));
  if (threads > 1 && !on_pool_thread) {
    Loop loop(work, n);
    if (pool().run(loop, threads)) {
      if (loop.failure) std::rethrow_exception(loop.failure);
      return;
    }
  }
  for (int i = 1; i <= n; ++i) work(i);
}

void parallel_for(int n, const std::function<void(int)>& work) {
  parallel_for(n, available_threads(), work);
}
