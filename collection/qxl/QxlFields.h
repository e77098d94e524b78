#pragma once
// The value forms of the QXL format that the writer and the reader share: dates, the BPM quality as a
// percentage, and locations split into FILE, PATH, DIR and VOLUME. Pure functions, any thread.

#include "collection/TrackDate.h"

#include <cstdint>
#include <string>
#include <string_view>

// "%i/%i/%i" of year, month and day, without leading zeros.
std::string formatQxlDate(const TrackDate& date);
// Up to three decimal numbers separated by "/" (blanks before each allowed) into year, month and day, as
// many as the text holds: a date stored as "2003" or "2010/5" keeps its year (and month); the parts not
// read stay as they were. Month and day keep the low byte as the record does. Returns the parts read.
int32_t parseQxlDate(std::string_view text, TrackDate& date);

// The truncated percentage of a quality of 0.0 to 1.0. A tolerance far below one percent keeps a value
// that was read as n * 0.01 at n when it is written again, so a save never lowers it.
int32_t qxlQualityPercent(float quality);
// A stored percentage as a quality, clamped to 0.0 to 1.0.
float qxlQualityFromPercent(int32_t percent);

// Backslashes written as "/" (DIR), and back.
std::string qxlSlashes(std::string text);
std::string qxlBackslashes(std::string text);

// A stored number as a float; one beyond the float range reads as 0, as a text that is no number does.
float qxlFloat(double value);
