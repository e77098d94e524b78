#pragma once
// Numbers as the program's XML files write them, in the C locale whatever the user's locale is: "%i",
// "%9f" and "%15f" (six decimals, blanks in front up to the width), and the readers' atoi and atof.
// Pure functions, any thread.

#include <cstdint>
#include <string>
#include <string_view>

std::string formatXmlInt(int32_t value);
// Six decimals, right-aligned in at least width characters. A value that is not finite is written as 0.
std::string formatXmlFixed(double value, int width);

// As atoi: leading white space, an optional sign, then digits up to the first other character; 0 when
// there are none. Values beyond int32 are clamped rather than wrapped.
int32_t parseXmlInt(std::string_view text);
// As atoi, and also says where the number ended (the index after its last digit; 0 when none was read).
int32_t parseXmlInt(std::string_view text, size_t& end);
// As atof: leading white space, then the longest decimal number; 0.0 when there is none. A number that is
// not finite (inf, nan, overflow) reads as 0.0: no stored position or tempo may poison the decks.
double parseXmlDouble(std::string_view text);
