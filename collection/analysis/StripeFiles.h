#pragma once
// Stripe files: one small file per AudioId under "Stripes\" in the collection folder, found from the
// AudioId alone (its digest gives a sub-folder "000" to "127" and a 28-character name). Layout, all
// little-endian: version byte 4, int32 256, the 256 AudioId bytes, int32 n, n stripe bytes.
// No lock: used on the GUI thread, job threads and the deck loader thread. A write goes to a temporary file
// that replaces the old one only when complete, so readers and a second writer never see half a file.

#include "collection/AudioId.h"
#include "collection/analysis/Md5.h"
#include "collection/analysis/StripeData.h"
#include "gp/src/Common/Path.h"

#include <cstdint>
#include <string>

// The stripe folder, ending in a backslash; empty until setStripesFolder. Set once at start.
extern Path stripesFolder;

// The longest stripe readStripe accepts: far beyond the overview of a day-long recording.
constexpr uint32_t maxStripeLength = 64u * 1024u * 1024u;
// Bytes before the stripe bytes.
constexpr uint32_t stripeHeaderSize = 265;

// "Stripes\" in root's folder, created (one level) when missing; false when it does not exist afterwards
// or root has no folder.
bool setStripesFolder(const Path& root);
// The stripe file of id, typed as a stripe file. False (out untouched) before the stripe folder is set,
// and with createFolder when the sub-folder can neither be found nor created.
bool stripePath(const AudioId& id, Path& out, bool createFolder);
std::string encodeStripeName(const Md5Words& words);

// False when the sub-folder cannot be made or the file cannot be written completely; cause, when given,
// then names what failed and the system's reason.
bool writeStripe(const AudioId& id, const StripeData& data, std::string* cause = nullptr);
bool stripeExists(const AudioId& id);
// Reads the stripe bytes into data and, when storedId is given, the AudioId stored in the file. False for
// an empty id (data emptied), and for a missing, foreign, short or oversized file (data and storedId
// untouched).
bool readStripe(const AudioId& id, StripeData& data, AudioId* storedId);
