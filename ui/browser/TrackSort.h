#pragma once
// The browser's sort orders: how two tracks compare by each of the 23 columns (with the column's
// tie-breaks), sorting a list's rows by a column, and the header click's toggle between ascending and
// descending that each list remembers in Playlist::sortColumn. Texts compare without regard to case (ASCII
// upper-cased per character), dates by year, month and day. Equal rows keep no particular order. GUI
// thread (the lists' own rule).

#include <cstdint>

class Playlist;
class Track;

// Negative when a comes before b in the column's ascending order, positive after, 0 when they tie; 0 for
// a column out of range.
int32_t compareTracks(int32_t column, const Track& a, const Track& b);

// Rearranges the rows by the column; descending reverses every comparison, the tie-breaks too. Nothing
// for an empty list or a column out of range.
void sortRows(Playlist& list, int32_t column, bool ascending);

// The header click: the column the list was last sorted by ascending sorts it descending (sortColumn -1),
// any other column ascending (sortColumn = column). False, and nothing done, for a column out of range.
bool sortToggle(Playlist& list, int32_t column);

// Whether sorting the list changes the order the user plays it in: the deck playlist (list index 0), a
// playlist file (5) and the cases (10 to 18). A header click there asks first when the preference
// "PlaylistResortingSecurityCheck" is on.
bool isPlayOrderList(int32_t listIndex);
