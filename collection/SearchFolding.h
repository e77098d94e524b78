#pragma once
// The text folding of the track search: letters A to Z lowered, the apostrophe dropped, and the accented
// Latin-1 letters of one fixed table folded (sharp s to "ss", the umlauts to "ae", "oe", "ue", acute, grave
// and circumflex vowels to the plain vowel). Text is UTF-8; code points up to U+00FF go through the table,
// everything else stays as it is. Folding a folded text changes nothing. Pure functions, any thread.

#include <string>
#include <string_view>
#include <vector>

// out is cleared and receives the folded text of in.
void foldSearchText(std::string_view in, std::string& out);

// Folds both; every blank-separated word of text occurs in haystack, in any order, possibly inside
// another word.
bool matchSearchText(const std::string& haystack, const std::string& text);

// The words of a folded search text, as matchSearchText splits them (empty words left out: they always
// match).
std::vector<std::string> splitSearchWords(std::string_view foldedText);
// Every word occurs in the folded haystack.
bool containsAllWords(std::string_view foldedHaystack, const std::vector<std::string>& words);
