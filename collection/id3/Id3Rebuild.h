#pragma once
// ID3v2.3 and v2.4 tags rebuilt in memory as the plain v2.3 tag that the tag library reads safely: no
// unsynchronisation, no extended header, compressed frames expanded (the library crashes on them; at most
// maxId3TagExpansion bytes for the whole tag, later frames are left out), encrypted frames and people
// lists the library would parse for ever left out, group and data-length bytes dropped; for v2.4 also the
// frame sizes, UTF-8 and UTF-16BE texts as ISO-8859-1 or UTF-16, and the recording time as the year. Pure
// function, any thread.

#include <cstdint>
#include <vector>

// tag: the whole tag, header included, as checked by scanId3v2. False when it is not a v2.3 or v2.4 tag.
bool rebuildId3Tag(const std::vector<uint8_t>& tag, std::vector<uint8_t>& v23);
