/*
 * Drives a mixer through its integer controls (0 to 255) or directly through numbered float
 * parameters, then checks the gains, ramp targets and filter stages that result. No test here
 * renders audio, so a ramp's current value stays where it was and the target shows what a change
 * asked for. Tables, index arithmetic and single ramps are tested on their own first, and later
 * tests rely on those table values. Many expectations sit at the ends of a range, where a wrong
 * clamp or index shows up.
 */
#include "engine/mixer/MixerControls.h"
#include "engine/mixer/MixerDsp.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

namespace {

// GoogleTest builds a new fixture for each test, so a test starts with a fresh mixer and sees
// nothing of what another one set.
class MixerDspTest : public ::testing::Test {
protected:
    const MixerDeck& deckA() const { return mixer->deck(0); }
    const MixerDeck& deckB() const { return mixer->deck(1); }
    float target(int deck, MixerDeckRamp r) const { return mixer->deck(deck).ramps[r].target; }
    float target(MixerMasterRamp r) const { return mixer->master().ramps[r].target; }

    std::unique_ptr<MixerDsp> mixer = std::make_unique<MixerDsp>();
    // Keeps using the mixer it is given here, so it must stay declared after the pointer: members
    // are initialised in that order and destroyed in reverse.
    MixerControls controls{*mixer};
};

TEST_F(MixerDspTest, TablesReachTheirEnds) {
    const MixerTables& t = mixer->tables();
    EXPECT_FLOAT_EQ(t.deckLaw[0], 0.0f);
    EXPECT_FLOAT_EQ(t.deckLaw[259], 1.0f);
    EXPECT_FLOAT_EQ(t.masterLaw[259], 3.162f);
    // The table uses 3.1415 for pi, so its first entry is about 2e-9 and not exactly 0. The same
    // residue is why a faded-out deck is compared with a tolerance of 1e-8 further down.
    EXPECT_NEAR(t.cosine[0], 0.0f, 1e-8);
    EXPECT_FLOAT_EQ(t.cosine[259], 1.0f);
    EXPECT_FLOAT_EQ(t.power[0], 0.0f);
    EXPECT_FLOAT_EQ(t.power[259], 1.0f);
    EXPECT_FLOAT_EQ(t.gain[1200], 1.0f);
    // Sixty entries make one doubling, so 1260 is one octave above unity and the two ends are
    // twenty octaves away from it.
    EXPECT_FLOAT_EQ(t.gain[1260], 2.0f);
    EXPECT_FLOAT_EQ(t.gain[0], std::exp2(-20.0f));
    EXPECT_FLOAT_EQ(t.gain[2400], std::exp2(20.0f));
    EXPECT_FLOAT_EQ(t.gainStep[1200], t.gain[1201] - 1.0f);
}

// The linear start of the laws meets the curve near 0.1, and every curve rises all the way.
TEST_F(MixerDspTest, TablesRiseWithoutSteps) {
    const MixerTables& t = mixer->tables();
    EXPECT_NEAR(t.deckLaw[64], 0.1f, 0.002f);
    EXPECT_NEAR(t.deckLaw[65], 0.1f, 0.002f);
    EXPECT_NEAR(t.masterLaw[65], 0.1f, 0.002f);
    // The comparison is strict, so two equal neighbours fail as well as a drop; this also covers
    // the join between entries 64 and 65.
    for (const MixerTables::Law* law : {&t.deckLaw, &t.masterLaw, &t.cosine, &t.power})
        for (int i = 1; i < MixerTables::kLawSize; ++i)
            EXPECT_GT((*law)[i], (*law)[i - 1]) << i;
}

TEST(MixerTablesTest, IndexOfAControlValueStaysInsideTheTables) {
    struct Case {
        double v;
        int index;
    };
    // The cases from 1000/255 on leave the range 0 to 1 or are not numbers. They must be caught
    // before the conversion to int, which is undefined for a value that does not fit.
    const Case cases[] = {
        {0.0, 0},
        {191.0f / 255.0f, 193}, // trunc(193.996)
        {194.0f / 255.0f, 197},
        {1.0, 259},
        {1000.0 / 255.0, 259},
        {-0.5, 0},
        {std::numeric_limits<double>::quiet_NaN(), 0},
        {std::numeric_limits<double>::infinity(), 259},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MixerTables::lawIndex(c.v), c.index) << c.v;
}

TEST(MixerTablesTest, GainTableInterpolatesAndClamps) {
    auto tables = std::make_unique<MixerTables>();
    EXPECT_FLOAT_EQ(tables->interpolatedGain(1200.0), 1.0f);
    EXPECT_FLOAT_EQ(tables->interpolatedGain(1230.0), std::sqrt(2.0f));
    // Halfway between two entries the result is the straight-line middle, about 1.0058, and not
    // the true power of two; 1230 above is an entry of its own and so matches the root.
    EXPECT_NEAR(tables->interpolatedGain(1200.5), 1.0 + 0.5 * (std::exp2(1.0 / 60) - 1.0), 1e-6);
    EXPECT_FLOAT_EQ(tables->interpolatedGain(2400.0), std::exp2(20.0f));
    EXPECT_FLOAT_EQ(tables->interpolatedGain(1e9), std::exp2(20.0f));
    // Below the table the gain drops to true silence, although entry 0 itself still holds 2^-20.
    EXPECT_FLOAT_EQ(tables->interpolatedGain(-0.1), 0.0f);
    EXPECT_FLOAT_EQ(tables->interpolatedGain(std::numeric_limits<double>::quiet_NaN()), 0.0f);
}

TEST_F(MixerDspTest, CrossfaderEdges) {
    controls.setCrossfader(0);
    EXPECT_FLOAT_EQ(deckA().crossfaderGain, 1.0f);
    EXPECT_NEAR(deckB().crossfaderGain, 0.0f, 1e-8);
    controls.setCrossfader(255);
    EXPECT_NEAR(deckA().crossfaderGain, 0.0f, 1e-8);
    EXPECT_FLOAT_EQ(deckB().crossfaderGain, 1.0f);
    EXPECT_FLOAT_EQ(target(1, MixerRampEffectiveGain), 1.0f);

    // With the curve control at its maximum both decks stay at full gain from 0.1 to 0.9, and the
    // fade happens only outside that stretch.
    controls.setCrossfaderCurve(255);
    for (float x = 0.1f; x <= 0.9001f; x += 0.05f) {
        // Adding 0.05 repeatedly gathers rounding error, so the last step may land just above 0.9;
        // the minimum holds it on the edge of the flat stretch.
        mixer->setParameter(0, std::min(x, 0.9f));
        EXPECT_FLOAT_EQ(deckA().crossfaderGain, 1.0f) << x;
        EXPECT_FLOAT_EQ(deckB().crossfaderGain, 1.0f) << x;
    }
    mixer->setParameter(0, 0.0f);
    EXPECT_NEAR(deckB().crossfaderGain, 0.0f, 1e-8);
}

TEST_F(MixerDspTest, ConstantPowerCrossfader) {
    controls.setCrossfaderMode(1);
    EXPECT_EQ(mixer->master().crossfaderMode, 1);
    mixer->setParameter(0, 0.5f);
    // 259 × 0.5 is 129.5, which truncates to entry 129. At the centre both decks read this entry,
    // sqrt(129/259) or about 0.7057, hence the loose tolerance against the exact root of one half.
    const float half = mixer->tables().power[129];
    EXPECT_FLOAT_EQ(deckA().crossfaderGain, half);
    EXPECT_FLOAT_EQ(deckB().crossfaderGain, half);
    EXPECT_NEAR(half, std::sqrt(0.5f), 0.01f);
    controls.setCrossfader(255);
    EXPECT_FLOAT_EQ(deckB().crossfaderGain, 1.0f);
    // The power curve starts at exactly 0 because the root of 0 multiplies its soft start, so no
    // tolerance is needed here, unlike with the cosine curve.
    EXPECT_FLOAT_EQ(deckA().crossfaderGain, 0.0f);
    controls.setCrossfaderMode(2);
    EXPECT_EQ(mixer->master().crossfaderMode, 0) << "only 1 selects constant power";
}

// Control value in, gain out, for the levels the user hears most.
TEST_F(MixerDspTest, ControlValuesToGains) {
    controls.setMasterVolume(191);
    // trunc(259 × 191/255) is entry 193; entry 194 would give 0.996.
    EXPECT_NEAR(target(MixerRampMasterLeft), 0.978f, 0.0005f);
    EXPECT_NEAR(target(MixerRampMasterRight), 0.978f, 0.0005f);
    controls.setMasterVolume(255);
    EXPECT_FLOAT_EQ(target(MixerRampMasterLeft), 3.162f);

    controls.setDeckGain(0, 128);
    // The three gain expectations fit 4^(2v - 1) with v = control / 255: 0 gives a quarter, 255
    // gives four, and 128 lies just above the middle at 4^0.0039, about 1.0054.
    EXPECT_NEAR(target(0, MixerRampGain), 1.0054f, 0.0001f);
    controls.setDeckGain(1, 0);
    EXPECT_FLOAT_EQ(target(1, MixerRampGain), 0.25f);
    controls.setDeckGain(1, 255);
    EXPECT_FLOAT_EQ(target(1, MixerRampGain), 4.0f);

    controls.setDeckVolume(0, 255);
    EXPECT_FLOAT_EQ(target(0, MixerRampVolume), 1.0f);
    controls.setDeckVolume(0, 0);
    EXPECT_FLOAT_EQ(target(0, MixerRampVolume), 0.0f);

    controls.setMonitorVolume(255);
    // The monitor volume tops out at 3.162 (about +10 dB) like the master volume, while a deck
    // volume ends at 1.
    EXPECT_FLOAT_EQ(target(MixerRampMonitor), 3.162f);
}

TEST_F(MixerDspTest, MasterBalance) {
    struct Case {
        int32_t control;
        float balance;
        float left;
        float right;
    };
    // Both 127 and 128 count as the centre, so each side has 127 steps to its end. The side turned
    // away from falls by the balance and the other rises by half of it: 191 gives 63/127, so left
    // is 64/127 (0.504) and right is 1 + 31.5/127 (1.248). 300 is held at the end.
    const Case cases[] = {
        {128, 0.0f, 1.0f, 1.0f},
        {255, 1.0f, 0.0f, 1.5f},
        {0, -1.0f, 1.5f, 0.0f},
        {127, 0.0f, 1.0f, 1.0f},
        {191, 63.0f / 127, 64.0f / 127, 1.0f + 31.5f / 127},
        {300, 1.0f, 0.0f, 1.5f},
    };
    controls.setMasterVolume(255);
    const float g = mixer->master().masterGain;
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(MixerControls::balance(c.control), c.balance) << c.control;
        controls.setMasterBalance(c.control);
        EXPECT_FLOAT_EQ(mixer->master().balanceLeft, c.left) << c.control;
        EXPECT_FLOAT_EQ(mixer->master().balanceRight, c.right) << c.control;
        // The balance multiplies the volume gain in the ramp target, so at full volume a fully
        // turned side reaches 3.162 × 1.5, about 4.74.
        EXPECT_FLOAT_EQ(target(MixerRampMasterLeft), g * c.left) << c.control;
        EXPECT_FLOAT_EQ(target(MixerRampMasterRight), g * c.right) << c.control;
    }
}

TEST_F(MixerDspTest, EqGainsAcrossTheRange) {
    struct Case {
        float v;
        float dB;
    };
    // The scale bends at the middle: 24 dB per unit below 0.5 and 12 dB per unit above it. So 0.25
    // is -6 dB but 0.75 is only +3 dB, and 4.0 is held at the top.
    const Case cases[] = {{0.0f, -12.0f}, {0.25f, -6.0f}, {0.5f, 0.0f},
                          {0.75f, 3.0f},  {1.0f, 6.0f},   {4.0f, 6.0f}};
    for (const Case& c : cases) {
        mixer->setParameter(17, c.v); // low, deck A
        mixer->setParameter(22, c.v); // mid, deck B
        const float expected = std::pow(10.0f, c.dB / 20.0f);
        EXPECT_NEAR(target(0, MixerRampEqLow), expected, expected * 2e-4f) << c.v;
        // The mid band's target carries an extra factor of 2, so 0 dB means 2.0 there; the
        // tolerance is doubled with it to stay equally strict in relative terms.
        EXPECT_NEAR(target(1, MixerRampEqMid), 2.0f * expected, expected * 4e-4f) << c.v;
    }
    mixer->setParameter(25, 0.5f);
    EXPECT_EQ(target(0, MixerRampEqHigh), 1.0f) << "0 dB is table entry 1200 exactly";
}

TEST_F(MixerDspTest, KillHoldsTheBandAtZeroUntilReleased) {
    controls.setEqGain(1, 2, 255);
    controls.setEqKill(1, 2, 1);
    EXPECT_EQ(target(1, MixerRampEqHigh), 0.0f);
    // A gain set during the kill is remembered without being heard. The release below must
    // therefore give -12 dB (0.251) from this call, not the +6 dB set before the kill.
    controls.setEqGain(1, 2, 0);
    EXPECT_EQ(target(1, MixerRampEqHigh), 0.0f);
    controls.setEqKill(1, 2, 0);
    EXPECT_NEAR(target(1, MixerRampEqHigh), 0.251f, 0.001f);
    EXPECT_EQ(target(0, MixerRampEqHigh), 0.0f) << "deck A untouched, still silent";
}

// Walks through the order of precedence: punch-in beats mute, and mute beats the crossfader.
// Releasing one must uncover the state below it as it is now, including fader moves made in the
// meantime.
TEST_F(MixerDspTest, MuteAndPunchIn) {
    controls.setCrossfader(0);
    controls.setDeckMute(0, 1);
    EXPECT_EQ(target(0, MixerRampEffectiveGain), 0.0f);
    controls.setDeckPunchIn(0, 2);
    EXPECT_EQ(target(0, MixerRampEffectiveGain), 2.0f);
    controls.setCrossfader(255); // a punched-in deck ignores the fader
    EXPECT_EQ(target(0, MixerRampEffectiveGain), 2.0f);
    controls.setDeckPunchIn(0, 1);
    EXPECT_EQ(target(0, MixerRampEffectiveGain), 1.0f);
    controls.setDeckPunchIn(0, 0);
    EXPECT_EQ(target(0, MixerRampEffectiveGain), 0.0f) << "muted again";
    controls.setDeckMute(0, 0);
    EXPECT_NEAR(target(0, MixerRampEffectiveGain), 0.0f, 1e-8) << "fader at B";
    controls.setCrossfader(0);
    EXPECT_EQ(target(0, MixerRampEffectiveGain), 1.0f);
}

TEST_F(MixerDspTest, MonitorModes) {
    // This fader runs the opposite way to the main one: 255 is deck A alone and 0 is deck B alone.
    controls.setMonitorCrossfader(255);
    EXPECT_FLOAT_EQ(target(MixerRampMonitorA), 1.0f);
    EXPECT_FLOAT_EQ(target(MixerRampMonitorB), 0.0f);
    controls.setMonitorCrossfader(0);
    EXPECT_FLOAT_EQ(target(MixerRampMonitorA), 0.0f);
    EXPECT_FLOAT_EQ(target(MixerRampMonitorB), 1.0f);

    // The monitor fader still stands at deck B here, so the expected deck A at full gain can only
    // come from the mode.
    controls.setMonitorOutputMode(1);
    EXPECT_EQ(mixer->master().monitorMode, 1);
    EXPECT_FLOAT_EQ(target(MixerRampMonitorA), 1.0f);
    EXPECT_FLOAT_EQ(target(MixerRampMonitorB), 0.0f);
    controls.setMonitorCrossfader(0); // stored only
    EXPECT_FLOAT_EQ(target(MixerRampMonitorA), 1.0f);

    controls.setMonitorOutputMode(2);
    EXPECT_EQ(mixer->master().monitorMode, 2);
    controls.setMonitorOutputMode(0);
    EXPECT_EQ(mixer->master().monitorMode, 0);
    EXPECT_FLOAT_EQ(target(MixerRampMonitorB), 1.0f) << "back to the stored position";
}

TEST(MixerRampTest, IncrementCoversTheMoveIn128StepsOrSnaps) {
    struct Case {
        float current;
        float target;
        float increment;
        float currentAfter;
    };
    // The 128 steps matter only if a single one is large enough: the cut lies somewhere between
    // 7.8e-12 and 1.6e-11 per sample. Below it the ramp jumps to its target with increment 0, in
    // either direction.
    const Case cases[] = {
        {0.0f, 1.0f, 1.0f / 128, 0.0f}, {0.5f, 0.25f, -0.25f / 128, 0.5f}, {1.0f, 1.0f, 0.0f, 1.0f},
        {0.0f, 1e-9f, 0.0f, 1e-9f}, // 7.8e-12 per sample: too small, lands at once
        {1e-9f, 0.0f, 0.0f, 0.0f},      {0.0f, 2e-9f, 2e-9f / 128, 0.0f}, // 1.6e-11 per sample still ramps
    };
    for (const Case& c : cases) {
        // The ramp takes its target first, the reverse of the order in the case table. The 99 is a
        // marker that update must overwrite even when there is nothing to move.
        MixerRamp r{c.target, c.current, 99.0f};
        r.update();
        EXPECT_FLOAT_EQ(r.increment, c.increment) << c.current << " -> " << c.target;
        EXPECT_FLOAT_EQ(r.current, c.currentAfter) << c.current << " -> " << c.target;
    }
}

TEST_F(MixerDspTest, RampedChangesRestartTheCounterAndOthersDoNot) {
    EXPECT_EQ(mixer->rampCounter(), 0);
    // These ids must take effect without a ramp; -1 and 1000 must leave the counter alone too. The
    // two checks after the loop show that switches among them were really set.
    for (int32_t id : {2, 4, 7, 8, 39, 40, 41, 42, 50, -1, 1000})
        mixer->setParameter(id, 1.0f);
    EXPECT_EQ(mixer->rampCounter(), 0);
    EXPECT_EQ(mixer->master().masterLimiter, 1);
    EXPECT_EQ(deckB().monitorCue, 1);

    controls.setDeckVolume(1, 255);
    EXPECT_EQ(mixer->rampCounter(), MixerDsp::kRampLength);
    const MixerRamp& r = deckB().ramps[MixerRampVolume];
    EXPECT_FLOAT_EQ(r.target, 1.0f);
    // No block has been processed since the change, so the ramp still stands at its start and only
    // its step, 1/128 of the way, is ready.
    EXPECT_FLOAT_EQ(r.current, 0.0f);
    EXPECT_FLOAT_EQ(r.increment, 1.0f / 128);
    EXPECT_EQ(deckA().ramps[MixerRampVolume].increment, 0.0f);
}

TEST_F(MixerDspTest, FilterPlacesItsStagesOnTheNoteScale) {
    // The control spans 120 notes from note 20, so 46/120 gives 20 + 46 = 66. Note 69 is the 440
    // Hz of the usual scale with twelve notes to the octave.
    mixer->setParameter(29, 46.0f / 120.0f); // low cut at note 66, first stage 3 above: 440 Hz
    const MixerDeck& d = deckA();
    EXPECT_NEAR(d.filterLowCut, 66.0f, 1e-4f);
    EXPECT_NEAR(d.stages[0].note, 69.0f, 1e-4f);
    EXPECT_NEAR(d.stages[0].frequency, 440.0f, 0.05f);
    EXPECT_EQ(d.stages[0].column, 0);
    // The column position is the frequency divided by 44100, times 10: about 0.0998, so column 0
    // with that fraction. The second stage at note 183 would lie far beyond the last column, so it
    // is held at column 9 with fraction 1.
    EXPECT_NEAR(d.stages[0].columnFraction, 440.0f / 44100 * 10, 1e-5f);
    EXPECT_FLOAT_EQ(d.stages[0].factor, 0.5f);
    EXPECT_NEAR(d.stages[1].note, 66.0f + 120.0f - 3.0f, 1e-4f);
    EXPECT_EQ(d.stages[1].column, 9) << "far above the grid";
    EXPECT_FLOAT_EQ(d.stages[1].columnFraction, 1.0f);
    EXPECT_NEAR(deckB().stages[0].note, 20.0f, 1e-4f) << "deck B keeps its low cut";
}

TEST_F(MixerDspTest, FilterDesignEdges) {
    struct Case {
        int32_t lowCut, width, resonance, notch;
        float first, second; // stage notes
        int row;
        float rowFraction;
        float compensation;
    };
    // Without the notch the first stage lies below the second, and with it above. At full width
    // the notch stages are 20 + 120 + 3 = 143 and 20 - 3 = 17. Resonance moves the row position
    // from 0.4 to 9.4, which is why the row changes while its fraction does not.
    const Case cases[] = {
        // low cut at note 20: no gap below 23
        {0, 255, 0, 0, 20.0f, 140.0f, 0, 0.4f, 1.3886f},
        {255, 255, 255, 0, 143.0f, 257.0f, 9, 0.4f, 0.1120f},
        // notch: a narrow width closes the gap
        {0, 0, 0, 1, 27.0f, 20.0f, 0, 0.4f, 1.394f},
        {0, 255, 0, 1, 143.0f, 17.0f, 0, 0.4f, 1.394f},
    };
    for (const Case& c : cases) {
        // The mixer is shared by the cases, so each pass sets all four controls; one left out
        // would keep its value from the case before.
        controls.setFilterNotchMode(0, c.notch);
        controls.setFilterLowCut(0, c.lowCut);
        controls.setFilterWidth(0, c.width);
        controls.setFilterResonance(0, c.resonance);
        const MixerDeck& d = deckA();
        EXPECT_NEAR(d.stages[0].note, c.first, 1e-3f) << c.lowCut << "/" << c.width << "/" << c.notch;
        EXPECT_NEAR(d.stages[1].note, c.second, 1e-3f) << c.lowCut << "/" << c.width << "/" << c.notch;
        EXPECT_EQ(d.stages[0].row, c.row);
        EXPECT_NEAR(d.stages[1].rowFraction, c.rowFraction, 1e-4f);
        EXPECT_NEAR(d.ramps[MixerRampLevelCompensation].target, c.compensation, 2e-4f);
    }
}

TEST_F(MixerDspTest, SettersIgnoreDecksAndBandsThatDoNotExist) {
    controls.setDeckVolume(2, 255);
    controls.setDeckVolume(-1, 255);
    controls.setEqKill(0, 3, 1);
    controls.setEqKill(0, -1, 1);
    // An ignored call must not even restart the ramp counter, which a valid volume change would
    // do.
    EXPECT_EQ(mixer->rampCounter(), 0);
    EXPECT_FALSE(deckA().eqKill[0] || deckA().eqKill[1] || deckA().eqKill[2]);

    controls.setClickPeriod(0, 441);
    // The click period treats its deck number differently from the setters above: 7 is not ignored
    // but lands on deck B.
    controls.setClickPeriod(7, 882);
    EXPECT_EQ(deckA().clickPeriod, 441);
    EXPECT_EQ(deckB().clickPeriod, 882);
}

TEST_F(MixerDspTest, ValuesOutOfRangeLandOnTheEnds) {
    mixer->setParameter(1, 7.0f);
    EXPECT_FLOAT_EQ(target(MixerRampMasterLeft), 3.162f);
    // NaN ends up at the lower end, the same quarter gain that control value 0 gives.
    mixer->setParameter(45, std::numeric_limits<float>::quiet_NaN());
    EXPECT_FLOAT_EQ(target(0, MixerRampGain), 0.25f);
    mixer->setParameter(49, -9.0f);
    EXPECT_FLOAT_EQ(mixer->master().balanceRight, 0.0f);
    mixer->setParameter(33, 1e30f);
    EXPECT_EQ(deckA().stages[0].row, 9);
    // The row check alone would not show an overflow, so the level compensation computed from the
    // same huge resonance must also be a finite number.
    EXPECT_TRUE(std::isfinite(target(0, MixerRampLevelCompensation)));
    controls.setDeckVolume(0, 1 << 30);
    EXPECT_FLOAT_EQ(target(0, MixerRampVolume), 1.0f);
}

} // namespace
