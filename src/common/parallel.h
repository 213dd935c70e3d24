#pragma once
#include <functional>

// The number of threads a run may use: the CPUs in the process's affinity mask (so that taskset
// and batch schedulers limit it), at least 1.
int available_threads();

// Calls work(i) once for each i = 1..n, on up to `threads` threads at a time (the calling thread
// among them; fewer when n is smaller). Each index's work runs whole on one thread, so a result
// that depends only on its own index is the same whatever the number of threads; indices that
// write to shared storage must write to disjoint places. Each worker runs with the calling
// thread's arithmetic-fault traps and rounding mode. When work throws, no index above the lowest
// one that threw is started afterwards, and that lowest index's exception is rethrown on the
// calling thread once every started index has returned: the run ends as it would serially.
void parallel_for(int n, int threads, const std::function<void(int)>& work);

// parallel_for on every thread the run may use.
void parallel_for(int n, const std::function<void(int)>& work);
