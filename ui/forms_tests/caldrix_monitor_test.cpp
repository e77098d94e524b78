// The timecode monitor on the program's form 21: the figures of two real decoders, one fed with our timecode
// record played on a simulated turntable and one that never saw a signal, the twice-a-second refresh, Reset
// and OK; the texts of the figures over a table of cases. The dialog is written to a PNG
// (DIALOG_PREVIEW_DIR).

#include "../tests/support/ProgramDialogFixture.h"

#include "ui/src/CaldrixMonitorDialog.h"

#include "resources/forms/CaldrixMonitorForm.h"

#include "xgl/testing/PngFile.h"

#include "resources/EmbeddedResources.h"

#include "engine/turntable/TimecodeDecoder.h"
#include "engine/turntable/TimecodeGenerator.h"

#include "xgl/src/List.h"

#include "uia/src/Picture.h"

#include <cstdio>
#include <limits>
#include <string>
#include <vector>

namespace {

namespace form = caldrixMonitorForm;

// Plays seconds of the record into the decoder in 128-frame blocks, as a Platterbox worker does.
void play(TimecodeDecoder& decoder, TimecodeGenerator& record, double seconds) {
    std::vector<int16_t> block(2 * 128);
    for (int i = 0; i < int(seconds * 44100.0 / 128.0); ++i) {
        record.generate(block.data(), 128);
        double position = 0.0;
        double speed = 0.0;
        decoder.process(block.data(), 128, &position, &speed);
    }
}

std::string cell(List& list, int32_t row, int32_t column) {
    return std::string(list.row(row).cell(column));
}

std::string ratioText(int32_t errors, int32_t reads) {
    char text[48];
    std::snprintf(text, sizeof text, "%8.3f %%", double(errors) * 100.0 / double(reads));
    return text;
}

class CaldrixMonitorTest : public ProgramDialogTest {
protected:
    // The deck's column as the list shows it, top to bottom.
    static std::vector<std::string> column(CaldrixMonitorDialog& dialog, int32_t deck) {
        std::vector<std::string> texts;
        List* list = dialog.list();
        if (!list) return texts;
        for (int32_t r = 0; r < list->rowCount(); ++r)
            texts.push_back(cell(*list, r, 1 + deck));
        return texts;
    }
    static std::vector<std::string> expected(const TimecodeDecoder& decoder) {
        const auto cells = CaldrixMonitorDialog::cellsOf(TimecodeFigures::of(decoder));
        return {cells.begin(), cells.end()};
    }

    TimecodeDecoder deckA;
    TimecodeDecoder deckB;
    TimecodeGenerator record{TimecodeGenerator::Settings{}, 1.0e6};
};

TEST_F(CaldrixMonitorTest, FiguresOfTheDecodersRefreshEveryHalfSecondAndResetClearsTheTotals) {
    play(deckA, record, 3.0);
    ASSERT_EQ(deckA.state(), TimecodeDecoder::Tracking);
    const int32_t firstReads = deckA.readsTotal();
    ASSERT_GT(firstReads, 100);

    CaldrixMonitorDialog dialog(site.get(), deckA, deckB);
    DialogScripts scripts(*video);
    scripts.forTitle("Caldrix Monitor")
        .advance(80)
        .call([&](ModalDialog& d) {
            EXPECT_EQ(d.view()->contentSize(), (Size{384, 190}));
            for (const ControlLookup& lookup : form::lookups) {
                Control* control = dialog.form().findControl(lookup.control);
                ASSERT_NE(control, nullptr) << "control " << lookup.control;
                EXPECT_EQ(control->kindName(), lookup.kind);
            }
            List& list = *dialog.list();
            const int32_t widths[] = {144, 100, 100};
            const char* titles[] = {"Parameter", "Deck A", "Deck B"};
            for (int32_t c = 0; c < 3; ++c) {
                EXPECT_EQ(list.column(c).width, widths[c]);
                EXPECT_EQ(list.column(c).title, titles[c]);
            }
            EXPECT_LT(list.column(3).width, 0);
            ASSERT_EQ(list.rowCount(), CaldrixMonitorDialog::rowCount);
            for (int32_t r = 0; r < list.rowCount(); ++r)
                EXPECT_EQ(cell(list, r, 0), CaldrixMonitorDialog::rowNames[r]);
            // Deck A shows what its decoder read; deck B never had a signal: no division by its zero reads.
            EXPECT_EQ(column(dialog, 0), expected(deckA));
            EXPECT_EQ(cell(list, 3, 1), std::to_string(firstReads));
            EXPECT_EQ(cell(list, 5, 1), ratioText(deckA.errorsTotal(), firstReads));
            EXPECT_EQ(column(dialog, 1), (std::vector<std::string>{"0", "0", "0 %", "0", "0", "---"}));
            snapshot(d, "caldrix-monitor");
        })
        // The record plays on: the list follows at the next tick of the timer, not before.
        .call([&](ModalDialog&) { play(deckA, record, 1.0); })
        .advance(CaldrixMonitorDialog::refreshMs - 100)
        .call([&](ModalDialog&) { EXPECT_EQ(cell(*dialog.list(), 3, 1), std::to_string(firstReads)); })
        .advance(120)
        .call([&](ModalDialog&) {
            EXPECT_GT(deckA.readsTotal(), firstReads);
            EXPECT_EQ(column(dialog, 0), expected(deckA));
        })
        .click(form::reset)
        .advance(CaldrixMonitorDialog::refreshMs + 20)
        .call([&](ModalDialog&) {
            EXPECT_EQ(deckA.readsTotal(), 0);
            EXPECT_EQ(deckA.errorsTotal(), 0);
            List& list = *dialog.list();
            for (int32_t deck : {1, 2}) {
                EXPECT_EQ(cell(list, 3, deck), "0");
                EXPECT_EQ(cell(list, 4, deck), "0");
                EXPECT_EQ(cell(list, 5, deck), "---");
            }
        })
        // Reads after the reset count from zero again.
        .call([&](ModalDialog&) { play(deckA, record, 0.5); })
        .advance(CaldrixMonitorDialog::refreshMs + 20)
        .call([&](ModalDialog&) {
            ASSERT_GT(deckA.readsTotal(), 0);
            EXPECT_LT(deckA.readsTotal(), firstReads);
            EXPECT_EQ(column(dialog, 0), expected(deckA));
        })
        .click(form::ok);
    EXPECT_EQ(dialog.run(titled("Caldrix Monitor"), 0), 1);
}

TEST(CaldrixMonitorCells, TextsOfTheFigures) {
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        TimecodeFigures figures;
        std::vector<std::string> texts;
    };
    const Case cases[] = {
        // Nothing read yet: the ratio has no value.
        {{0.0f, 0.0f, 0.0f, 0, 0}, {"0", "0", "0 %", "0", "0", "---"}},
        // Errors without a single read (a reset between the two counts): still no division.
        {{0.0f, 3.5f, 0.0f, 0, 7}, {"0", "3", "0 %", "0", "7", "---"}},
        // Tracking without errors.
        {{2399.9f, 0.0f, 0.999f, 48000, 0}, {"2399", "0", "99 %", "48000", "0", "   0.000 %"}},
        {{1200.25f, 12.75f, 0.5f, 1000, 3}, {"1200", "12", "50 %", "1000", "3", "   0.300 %"}},
        {{10.0f, 20.0f, 1.0f, 1, 2}, {"10", "20", "100 %", "1", "2", " 200.000 %"}},
        // Totals near the top of their range: the ratio is computed without overflow.
        {{0.0f, 0.0f, 0.0f, 2147483647, 2147483647},
         {"0", "0", "0 %", "2147483647", "2147483647", " 100.000 %"}},
        // Rates no int holds, and no number at all, stay printable.
        {{3.0e10f, -3.0e10f, nan, 5, 0}, {"2147483647", "-2147483648", "0 %", "5", "0", "   0.000 %"}},
    };
    for (const Case& c : cases) {
        const auto cells = CaldrixMonitorDialog::cellsOf(c.figures);
        EXPECT_EQ(std::vector<std::string>(cells.begin(), cells.end()), c.texts)
            << "reads " << c.figures.readsTotal << " errors " << c.figures.errorsTotal;
    }
}

} // namespace
