#pragma once
// Numbers shown and typed in the toolkit's numeric fields, always in the "C" numeric locale (a user locale
// with a decimal comma must not change what a field shows or how it reads what was typed). Formats come from
// form records, so a format is used only after isNumberFormat accepted it. Pure functions, any thread.

#include <string>
#include <string_view>

// True for a printf format with exactly one conversion of a double (flags "-+ #0", a width and a precision
// of at most two digits each, then one of e, E, f, F, g, G), with any literal text and "%%" around it.
bool isNumberFormat(std::string_view format);
// The value through a format that isNumberFormat accepted (any other gives an empty text); at most 255
// characters.
std::string formatNumber(const std::string& format, double value);
// One floating-point number, optionally after and followed by white space and nothing else.
bool parseNumber(std::string_view text, double& value);
