#pragma once
// The cue point and loop lists of the program's user text frames "SelvaneCuePoints" ("%i;%15f;%s|" per
// set cue point: type, position in ms, name) and "SelvaneLoops" ("%15f;%15f;%i|": start, end, repeats as a
// signed byte). The texts stay byte-exact with files tagged by earlier versions. Pure functions on a
// track the caller owns; any thread.

#include <string>
#include <string_view>

class Track;

// Resets the ten cue points (position -1, name "Cue", type 0), then fills them from the text in order.
void readCueEntries(std::string_view text, Track& track);
// Resets the ten loops (start and end -1, repeats 255), then fills them from the text in order.
void readLoopEntries(std::string_view text, Track& track);

// The entries of the cue points and loops whose position or start is above 0; "" when there is none.
std::string formatCueEntries(const Track& track);
std::string formatLoopEntries(const Track& track);

// A name that the cue list can carry: "|" ends an entry and cannot be part of a name.
bool isId3CueName(std::string_view name);
