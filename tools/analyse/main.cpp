// analyse FILE... [--jobs N]: runs each audio file through a deck player as the collection's analysis does
// and prints its audio identity (hex), BPM and quality, length, perceived and peak loudness and bit rate.
// With --jobs N, N files are analysed at once (the loudness measure still takes one file at a time).

#include "engine/analysis/DeckAnalysisPlayer.h"
#include "gp/src/Common/FileType.h"
#include "gp/src/Common/NativePath.h"
#include "gp/src/Common/Path.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

struct Job {
    std::string native;
    Path path;
    bool ok = false;
    TrackAnalysisResult result;
};

int usage() {
    std::fprintf(stderr, "usage: analyse FILE... [--jobs N]   (N from 1 to 64)\n");
    return 2;
}

bool parseJobs(const char* text, int& jobs) {
    const char* end = text + std::strlen(text);
    auto [ptr, ec] = std::from_chars(text, end, jobs);
    return ec == std::errc() && ptr == end && jobs >= 1 && jobs <= 64;
}

void work(std::vector<Job>& jobs, std::atomic<size_t>& next) {
    DeckAnalysisPlayer player;
    if (!player.open()) return;
    for (size_t i = next++; i < jobs.size(); i = next++)
        jobs[i].ok = player.analyse(jobs[i].path.fullPath(), nullptr, jobs[i].result);
    player.close();
}

void print(const Job& job) {
    std::printf("%s\n", job.native.c_str());
    if (!job.ok) {
        std::printf("  cannot be analysed\n");
        return;
    }
    const TrackAnalysisResult& r = job.result;
    std::printf("  id         ");
    for (int i = 0; i < AudioId::size; ++i)
        std::printf("%02x", r.id.data()[i]);
    std::printf("\n  bpm        %.2f (quality %.2f)\n", double(r.bpm), double(r.bpmQuality));
    std::printf("  length     %d s\n", r.lengthSeconds);
    std::printf("  perceived  %.2f dB\n  peak       %.2f dB\n", double(r.perceivedDb), double(r.peakDb));
    std::printf("  bit rate   %d\n", r.bitRate);
}

} // namespace

int main(int argc, char** argv) {
    int threads = 1;
    std::vector<Job> jobs;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--jobs") == 0) {
            if (++i >= argc || !parseJobs(argv[i], threads)) return usage();
            continue;
        }
        Job job;
        job.native = argv[i];
        jobs.push_back(std::move(job));
    }
    if (jobs.empty()) return usage();
    initFileTypes();
    for (Job& job : jobs)
        if (fromNative(job.native, job.path)) identifyFileType(job.path);

    std::atomic<size_t> next{0};
    std::vector<std::thread> workers;
    const int count = std::min<int>(threads, int(jobs.size()));
    for (int i = 0; i < count; ++i)
        workers.emplace_back(work, std::ref(jobs), std::ref(next));
    for (std::thread& worker : workers)
        worker.join();

    int failed = 0;
    for (const Job& job : jobs) {
        print(job);
        failed += job.ok ? 0 : 1;
    }
    return failed == 0 ? 0 : 1;
}
