/*
 * Keeps the installed wait job in an atomic pointer, which is null until a job is set.
 */
#include "app/PlatterboxWait.h"

#include <atomic>

namespace {

std::atomic<PlatterboxWaitJob> installedJob{nullptr};

} // namespace

void setPlatterboxWaitJob(PlatterboxWaitJob job) {
    installedJob.store(job, std::memory_order_release);
}

PlatterboxWaitJob platterboxWaitJob() {
    return installedJob.load(std::memory_order_acquire);
}
