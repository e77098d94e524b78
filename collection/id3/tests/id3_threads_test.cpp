#include "collection/id3/Id3Tags.h"
#include "collection/TextField.h"
#include "id3_fixtures.h"

#include <thread>
#include <vector>

namespace {

using namespace id3test;

::testing::Environment* const environment = ::testing::AddGlobalTestEnvironment(new XmlEnvironment);

class Id3Threads : public Id3Files {};

// Job threads write tags while the GUI and the file-check worker read others; every file ends written
// and every read sees a whole tag.
TEST_F(Id3Threads, ConcurrentReadsAndWrites) {
    constexpr int writers = 3;
    constexpr int rounds = 8;
    std::vector<Track> tracks;
    for (int i = 0; i < writers; ++i)
        tracks.push_back(
            trackOf("w" + std::to_string(i) + ".mp3", tag(3, text23("TIT2", "start")) + mpegFrames(2)));
    Track shared =
        trackOf("shared.mp3", tag(3, text23("TIT2", "Shared") + text23("TBPM", "120")) + mpegFrames(2));

    std::vector<std::thread> threads;
    std::vector<int> failures(writers + 2, 0);
    for (int i = 0; i < writers; ++i) {
        threads.emplace_back([&, i] {
            for (int round = 0; round < rounds; ++round) {
                Track track = tracks[static_cast<size_t>(i)];
                setFieldText(track.title, "round " + std::to_string(round));
                track.bpm = 100.0f + static_cast<float>(round);
                if (!writeId3Tags(track, true, false, false)) ++failures[static_cast<size_t>(i)];
            }
        });
    }
    for (int r = 0; r < 2; ++r) {
        threads.emplace_back([&, r] {
            for (int round = 0; round < rounds * 2; ++round) {
                Track track = shared;
                readId3Tags(track, true);
                if (std::string(track.title) != "Shared" || track.bpm != 120.0f) ++failures[writers + r];
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    for (int count : failures)
        EXPECT_EQ(count, 0);
    for (int i = 0; i < writers; ++i) {
        Track back;
        back.file = tracks[static_cast<size_t>(i)].file;
        readId3Tags(back, false);
        EXPECT_STREQ(back.title, ("round " + std::to_string(rounds - 1)).c_str());
    }
}

// Two writers of one file: one of them may be turned away while the other holds it, but the file always
// ends as one whole write.
TEST_F(Id3Threads, TwoWritersOfOneFile) {
    Track base = trackOf("one.mp3", mpegFrames(3));
    std::vector<std::thread> threads;
    for (int i = 0; i < 2; ++i) {
        threads.emplace_back([&, i] {
            for (int round = 0; round < 6; ++round) {
                Track track = base;
                setFieldText(track.title, "writer " + std::to_string(i));
                writeId3Tags(track, true, false, false);
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    Track back;
    back.file = base.file;
    readId3Tags(back, false);
    std::string title = back.title;
    EXPECT_TRUE(title == "writer 0" || title == "writer 1") << title;
    EXPECT_NE(bytesOf("one.mp3").find(mpegFrames(3)), std::string::npos);
}

} // namespace
