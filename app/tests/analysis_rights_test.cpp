// The analysis in a running program whose stripe folder the user may not write: the track's measures stand,
// the summary says in a line of its own that the waveform overviews could not be stored, and the log says
// why. Root may write anywhere, so the program runs in a child that gives up root's rights first
// (a fresh copy of the test program: a fork of a process with threads can hang on the allocator's locks).

#include "support/AppDialogRun.h"
#include "support/OtherProcesses.h"

#include "collection/Playlist.h"
#include "collection/Track.h"
#include "collection/analysis/StripeFiles.h"
#include "collection/testing/TaggerTools.h"
#include "resources/forms/DialogForms.h"
#include "ui/src/MessageDialog.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr char separator = '\x1e';

// What the child saw, as fields split by the separator: the stripe folder, the track's location, whether it
// got its fingerprint, the messages shown, then the log's lines.
std::string analyseWithoutStripeRights() {
    std::ostringstream out;
    AppProfile profile;
    const std::string stripes = profile.collectionNative() + "/Stripes";
    if (!writeToneWav(profile.tree().native("tone.wav"))) {
        ADD_FAILURE() << "no tone";
        return {};
    }
    AppRun run;
    {
        DialogScripts scripts(headlessVideo());
        jobToItsEnd(scripts, "Loading Track Collection");
        if (!run.start()) {
            ADD_FAILURE() << "the program did not start";
            return {};
        }
    }
    CxApp& app = *theApp();
    EXPECT_EQ(::chmod(stripes.c_str(), 0555), 0);
    app.selectList(ListCase1);
    Playlist& list = *app.currentList();
    const int32_t row = list.addFile(profile.tree().path("tone.wav"), false, nullptr, FixedDiskMedia, false);
    list.setSelected(row, true);
    std::vector<std::string> messages;
    {
        DialogScripts scripts(headlessVideo());
        jobToItsEnd(scripts, "Analysing Track(s)");
        scripts.forTitle(app.name())
            .advance(40)
            .call([&messages](ModalDialog& d) { messages.push_back(dynamic_cast<MessageDialog&>(d).text()); })
            .click(dialogforms::messageFirstButton);
        app.analyseTracks();
    }
    out << stripesFolder.fullPath() << separator << list.track(row)->file << separator
        << int(list.track(row)->hasAudioId) << separator;
    run.closeWindowAndFinish();
    for (std::string& text : messages) {
        if (!text.empty() && text.back() == ' ') text.pop_back();
        out << text;
    }
    for (const std::string& line : profile.logLines())
        out << separator << line;
    ::chmod(stripes.c_str(), 0755);
    return out.str();
}

std::vector<std::string> fields(const std::string& text) {
    std::vector<std::string> out;
    std::string field;
    std::istringstream in(text);
    while (std::getline(in, field, separator))
        out.push_back(field);
    return out;
}

// What the child saw is checked in the child; the parent hears whether every check held.
void checkAnalysisWithoutStripeRights() {
    const std::string seen = analyseWithoutStripeRights();
    const std::vector<std::string> parts = fields(seen);
    ASSERT_GE(parts.size(), 4u) << seen;
    const std::string& folder = parts[0];
    const std::string& track = parts[1];
    EXPECT_EQ(parts[2], "1") << "the track was analysed";
    EXPECT_EQ(parts[3], "The waveform overviews could not be stored in " + folder);
    const std::string logged = "analysis: the waveform overview of " + track +
                               " was not stored: cannot make a folder in " + folder + ": Permission denied";
    EXPECT_NE(std::find(parts.begin() + 4, parts.end(), logged), parts.end()) << logged << "\n" << seen;
}

TEST(AnalysisWithoutStripeRights, TheTrackStandsAndTheWaveformsAreReportedApart) {
    EXPECT_TRUE(runWithoutRootRights(checkAnalysisWithoutStripeRights));
}

} // namespace
