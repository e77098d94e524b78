#pragma once
// Stand-ins for the general dialogs' forms (9 directory, 10 message, 20 text input, 31 progress) with the
// control ids and kinds their code looks up, made in memory on the toolkit's fixture styles and pictures,
// plus a 255-frame bar picture for the progress meter. Tests run the dialogs on them, whatever the program
// ships.

#include "xgl/testing/ResourceTable.h"

#include <cstdint>

namespace standin {

constexpr int32_t meterPicture = 903;
constexpr uint32_t dialogColour = 0xFFB0B0B0;
constexpr int32_t darkTextStyle = 2;

} // namespace standin

// Adds the forms and the meter picture (and its entry in PM 1) to a table that holds the fixture resources.
void addStandInDialogForms(ResourceTable& table);
