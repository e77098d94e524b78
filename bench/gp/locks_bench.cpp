// Critical-section enter/leave and block-pool allocate/free: both sit on the real-time and drawing paths.

#include "gp/src/Common/CriticalSection.h"
#include "gp/src/Common/HeapBlockPool.h"
#include "gp/src/Common/LockedBlockPool.h"
#include "gp/src/Common/ScopedLock.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

void criticalSectionEnterLeave(benchmark::State& state) {
    CriticalSection section;
    // The benchmark argument, 0 or 1, is cast straight to the protocol, so both runs time the same
    // loop and differ only in how the section was made.
    section.create(static_cast<LockProtocol>(state.range(0)));
    for (auto _ : state) {
        section.enter();
        benchmark::ClobberMemory();
        section.leave();
    }
    section.destroy();
}
BENCHMARK(criticalSectionEnterLeave)->ArgName("priorityInheritance")->Arg(0)->Arg(1);

// Four threads contending for one lock around a tiny piece of work.
void criticalSectionContended(benchmark::State& state) {
    // Static, because each of the four threads runs this function and all must meet on the same
    // section and counter.
    static CriticalSection section;
    static long shared = 0;
    // Only thread 0 creates and destroys; the library holds all threads at the loop's start and
    // end, so none enters too early or is still inside at the destroy.
    if (state.thread_index() == 0) section.create();
    for (auto _ : state) {
        ScopedLock hold(section);
        benchmark::DoNotOptimize(++shared);
    }
    if (state.thread_index() == 0) section.destroy();
}
// Wall time, since a thread blocked on the lock uses almost no processor time.
BENCHMARK(criticalSectionContended)->Threads(4)->UseRealTime();

void criticalSectionCreateDestroy(benchmark::State& state) {
    initCriticalSectionPool();
    for (auto _ : state) {
        CriticalSection section;
        section.create();
        section.destroy();
    }
}
BENCHMARK(criticalSectionCreateDestroy);

void blockPoolAllocateFree(benchmark::State& state) {
    HeapBlockPool pool;
    pool.create(32, 8192, 0);
    std::vector<void*> blocks(static_cast<size_t>(state.range(0)));
    for (auto _ : state) {
        // Every block is taken before the first is freed, so the argument is also the number held
        // at once.
        for (void*& block : blocks)
            block = pool.allocate();
        for (void* block : blocks)
            pool.free(block);
        benchmark::ClobberMemory();
    }
    // One item is an allocate and free pair: 10 iterations with 1000 blocks count as 10,000.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(blockPoolAllocateFree)->Arg(1)->Arg(1000)->Arg(100000);

void lockedBlockPoolAllocateFree(benchmark::State& state) {
    LockedBlockPool pool;
    pool.create(48, 40, 20480);
    for (auto _ : state) {
        // The lock is taken separately for allocate and free, so each iteration includes two
        // enter/leave pairs.
        pool.enter();
        void* block = pool.allocate();
        pool.leave();
        benchmark::DoNotOptimize(block);
        pool.enter();
        pool.free(block);
        pool.leave();
    }
}
BENCHMARK(lockedBlockPoolAllocateFree);

void heapNewDelete(benchmark::State& state) {
    for (auto _ : state) {
        void* block = ::operator new(32);
        benchmark::DoNotOptimize(block);
        ::operator delete(block);
    }
}
BENCHMARK(heapNewDelete);

} // namespace
