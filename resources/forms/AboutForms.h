#pragma once
// Forms 2, 6, 7, 8 and 5: the five pages of the About window (2-about.form and the about-*.form files), in
// the order of their tabs. Each page has a close switch, a tab switch for every other page (at the x of
// that page's tab), its link switches with the string-table ids of their addresses, and page 2 the version
// and date labels.

#include "resources/integrity/ControlLookup.h"

#include <array>
#include <cstdint>

namespace aboutForms {

inline constexpr int32_t pageCount = 5;
// The page forms in tab order (left to right).
inline constexpr std::array<int32_t, pageCount> pages = {2, 6, 7, 8, 5};
// The order the window loads them in.
inline constexpr std::array<int32_t, pageCount> loadOrder = {2, 8, 6, 5, 7};
inline constexpr int32_t firstPage = 2;
inline constexpr int32_t altPage = 8;

// Page 2's labels.
inline constexpr int32_t dateLabel = 3;
inline constexpr int32_t versionLabel = 4;

// The string that names the local read-me file rather than a web address.
inline constexpr int32_t readmeString = 13099;

struct Tab {
    int32_t page; // on this page
    int32_t control;
    int32_t target; // shows this page
};
struct Link {
    int32_t page;
    int32_t control;
    int32_t stringId;
};
struct Close {
    int32_t page;
    int32_t control;
};

inline constexpr Close closes[] = {{2, 1}, {6, 101}, {7, 201}, {8, 301}, {5, 401}};

inline constexpr Tab tabs[] = {
    {2, 10, 6},  {2, 20, 7},  {2, 30, 8},  {2, 40, 5},  {6, 100, 2}, {6, 120, 7}, {6, 130, 8},
    {6, 140, 5}, {7, 200, 2}, {7, 210, 6}, {7, 230, 8}, {7, 240, 5}, {8, 300, 2}, {8, 310, 6},
    {8, 320, 7}, {8, 340, 5}, {5, 400, 2}, {5, 410, 6}, {5, 420, 7}, {5, 430, 8},
};

inline constexpr Link links[] = {
    {2, 15, 13102},  {2, 16, 13103},  {6, 105, 13085}, {7, 205, 13086}, {8, 306, 13106},
    {8, 307, 13100}, {8, 308, 13099}, {5, 405, 13107}, {5, 406, 13108}, {5, 407, 13111},
};

inline constexpr ControlLookup lookups[] = {
    {2, dateLabel, "Label"}, {2, versionLabel, "Label"}, {2, 1, "Switch"},   {6, 101, "Switch"},
    {7, 201, "Switch"},      {8, 301, "Switch"},         {5, 401, "Switch"}, {2, 10, "Switch"},
    {2, 20, "Switch"},       {2, 30, "Switch"},          {2, 40, "Switch"},  {6, 100, "Switch"},
    {6, 120, "Switch"},      {6, 130, "Switch"},         {6, 140, "Switch"}, {7, 200, "Switch"},
    {7, 210, "Switch"},      {7, 230, "Switch"},         {7, 240, "Switch"}, {8, 300, "Switch"},
    {8, 310, "Switch"},      {8, 320, "Switch"},         {8, 340, "Switch"}, {5, 400, "Switch"},
    {5, 410, "Switch"},      {5, 420, "Switch"},         {5, 430, "Switch"}, {2, 15, "Switch"},
    {2, 16, "Switch"},       {6, 105, "Switch"},         {7, 205, "Switch"}, {8, 306, "Switch"},
    {8, 307, "Switch"},      {8, 308, "Switch"},         {5, 405, "Switch"}, {5, 406, "Switch"},
    {5, 407, "Switch"},
};

} // namespace aboutForms
