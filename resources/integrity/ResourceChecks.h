#pragma once
// The checks that hold the program's resources together: nothing in the program fails loudly when a form,
// a picture, a style and the code disagree (a missing picture draws nothing, a wrong frame count shows the
// wrong state), so they are checked here, over any resource table (the embedded one, or a small one a test
// makes). The control kinds must be registered first (the toolkit's, and the program's own).
// GUI-thread rules of the toolkit: one thread.
//
// What is checked:
// - the picture map PM 1 and the font map FM 1 exist and read (version 3, whole);
// - PM 1 lists exactly the PICTURE resources; every picture reads as a TGA image whose height splits into
//   its frames;
// - every style of FM 1 has its FNT record (40 bytes, kind 0), and every FNT is listed; its glyph,
//   selection and caret pictures exist (as PICTURE and in PM 1); glyph and selection strips carry exactly 256
//   markers;
// - every FRM reads completely with the registered kinds (every kind it names is registered); every picture
//   and style its controls and background name exists; switches and level monitors have pictures with the
//   frames their flags need;
// - every control the code looks up exists in its form with the kind the code expects (and the frames it
//   needs); every picture the code names exists with its frames, strips with their markers; every style it
//   names is in FM 1.

#include "resources/integrity/ControlLookup.h"

#include "gp/src/Common/ProgramResources.h"

#include <span>
#include <string>
#include <vector>

// One line per problem found; empty when the table holds together.
std::vector<std::string> checkResources(const ResourceModule* module, std::span<const ControlLookup> controls,
                                        std::span<const PictureLookup> pictures,
                                        std::span<const int32_t> styles);
