#pragma once
// The FFTW planners (version 2 and version 3 alike) keep global state and are not thread-safe: every plan
// is made and destroyed under this one mutex. Executing a plan needs no lock.

#include <mutex>

std::mutex& fftPlannerMutex();
