#pragma once
// What the track analysis tells its caller (the analysis dialog) while it runs, and how the caller stops
// it. Called on the thread that runs the analysis.

#include <cstdint>

class Path;

class AnalyseListener {
public:
    // Before each track: the tracks analysed so far and the number to analyse. True cancels the analysis.
    virtual bool onTrackProgress(const Path& location, int32_t done, int32_t total) = 0;
    // While one file is analysed, 0 to 100. True cancels that file.
    virtual bool onPercent(int32_t percent) = 0;

protected:
    ~AnalyseListener() = default;
};
