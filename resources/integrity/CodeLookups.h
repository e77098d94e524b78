#pragma once
// Everything the program's code looks up in its resources, gathered for the resource checks. Each form's
// controls are declared beside the code (or the form) that uses them; a new one adds its table here.

#include "resources/forms/AboutForms.h"
#include "resources/forms/BpmEditForm.h"
#include "resources/forms/BrowserForm.h"
#include "resources/forms/CaldrixMonitorForm.h"
#include "resources/forms/DeckForm.h"
#include "resources/forms/DialogForms.h"
#include "resources/forms/HeaderForm.h"
#include "resources/forms/JobOptionForms.h"
#include "resources/forms/MainWindowForms.h"
#include "resources/forms/PreferencesForms.h"
#include "resources/forms/ProgressForm.h"
#include "resources/forms/ResetForm.h"
#include "resources/forms/TrackEditForm.h"
#include "resources/integrity/ControlLookup.h"

#include <span>
#include <vector>

inline std::vector<ControlLookup> codeControlLookups() {
    std::vector<ControlLookup> all;
    for (const auto& table : {std::span<const ControlLookup>(headerForm::lookups),
                              std::span<const ControlLookup>(progressForm::lookups),
                              std::span<const ControlLookup>(dialogforms::lookups),
                              std::span<const ControlLookup>(deckForm::lookups),
                              std::span<const ControlLookup>(mainWindowForms::lookups),
                              std::span<const ControlLookup>(bpmEditForm::lookups),
                              std::span<const ControlLookup>(importOptionsForm::lookups),
                              std::span<const ControlLookup>(exportOptionsForm::lookups),
                              std::span<const ControlLookup>(analyseForm::lookups),
                              std::span<const ControlLookup>(trackEditForm::lookups),
                              std::span<const ControlLookup>(resetForm::lookups),
                              std::span<const ControlLookup>(aboutForms::lookups),
                              std::span<const ControlLookup>(browserForm::lookups),
                              std::span<const ControlLookup>(preferencesTabsForm::lookups),
                              std::span<const ControlLookup>(dialogButtonsForm::lookups),
                              std::span<const ControlLookup>(audioPageForm::lookups),
                              std::span<const ControlLookup>(playerPageForm::lookups),
                              std::span<const ControlLookup>(inputPageForm::lookups),
                              std::span<const ControlLookup>(appearancePageForm::lookups),
                              std::span<const ControlLookup>(browserPageForm::lookups),
                              std::span<const ControlLookup>(caldrixMonitorForm::lookups)})
        all.insert(all.end(), table.begin(), table.end());
    return all;
}

// Pictures the code names by number: the needle of the zoomed wave, the browser's list and tree icons, and
// the glyph strips the main window's font-size switch puts into styles 3 and 7.
inline constexpr PictureLookup codePictureLookups[] = {
    {39, 1, false}, {158, 9, false}, {157, 16, false}, {49, 1, true},  {51, 1, true},
    {50, 1, true},  {54, 1, true},   {28, 1, true},    {156, 1, true},
};

// Text styles the code names: the font-size switch's 3 and 7, the analyse switch's captions 8 and 86, and
// the menus' 156.
inline constexpr int32_t codeStyleLookups[] = {3, 7, 8, 86, 156};
