/*
 * Checks the table-of-contents parser and the packed minute-second-frame form on answers built in
 * memory. makeTocAnswer gives a well-formed answer, which the tests pass to parseToc as it is or
 * after changing or cutting bytes.
 */
#include "platform/cdrom/CdImage.h"
#include "platform/cdrom/CdToc.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace platform;

TEST(CdToc, AudioTracksGetStartAndLengthFromTheNextDescriptor) {
    std::vector<uint8_t> answer = makeTocAnswer({{4500}, {1234}, {75}});
    CdTrackTable table;
    ASSERT_TRUE(parseToc(answer.data(), answer.size(), table));
    ASSERT_EQ(table.count, 3);
    EXPECT_EQ(unpackMsf(table.start[0]), 150);
    // Minutes sit in the lowest byte, seconds in the next: 150 frames are two seconds, so 2 * 256.
    EXPECT_EQ(table.start[0], 2 * 256); // 00:02:00
    EXPECT_EQ(unpackMsf(table.length[0]), 4500);
    EXPECT_EQ(table.length[0], 1); // one minute
    EXPECT_EQ(unpackMsf(table.start[1]), 4650);
    EXPECT_EQ(unpackMsf(table.length[1]), 1234);
    // The last track ends at the lead-out.
    EXPECT_EQ(unpackMsf(table.length[2]), 75);
}

TEST(CdToc, DataTracksHaveNoLengthAndALoneDataTrackMeansNoTracks) {
    std::vector<uint8_t> mixed = makeTocAnswer({{3000}, {6000, true}});
    CdTrackTable table;
    ASSERT_TRUE(parseToc(mixed.data(), mixed.size(), table));
    EXPECT_EQ(table.count, 2);
    EXPECT_NE(table.length[0], 0);
    EXPECT_EQ(table.length[1], 0);

    std::vector<uint8_t> dataOnly = makeTocAnswer({{6000, true}});
    ASSERT_TRUE(parseToc(dataOnly.data(), dataOnly.size(), table));
    EXPECT_EQ(table.count, 0);
}

TEST(CdToc, PackingRoundTrips) {
    // The values sit on both sides of a second (75 frames) and a minute (4500); the last is
    // 255:59:74, the largest with minutes in one byte.
    for (int32_t frames : {0, 74, 75, 4499, 4500, 333000, 255 * 4500 + 59 * 75 + 74})
        EXPECT_EQ(unpackMsf(packMsf(frames)), frames) << frames;
}

struct HostileToc {
    const char* what;
    std::vector<uint8_t> answer;
};

std::vector<uint8_t> withByte(std::vector<uint8_t> answer, size_t at, uint8_t value) {
    answer.at(at) = value;
    return answer;
}

std::vector<uint8_t> cut(std::vector<uint8_t> answer, size_t size) {
    answer.resize(size);
    return answer;
}

TEST(CdToc, HostileAnswersAreRefusedWithAnEmptyTable) {
    std::vector<uint8_t> good = makeTocAnswer({{4500}, {4500}});
    std::vector<uint8_t> hundred = {0x03, 0x22, 1, 100};
    hundred.resize(4 + 101 * 8, 0);
    // The header takes 4 bytes and each descriptor 8, with minute, second and frame at offsets 5
    // to 7. So 4 + 8 + 6 is the seconds field of track two, and 4 + 16 + 5 the minute of the
    // lead-out, which falls from 02:02:00 to 00:02:00, before track two.
    std::vector<HostileToc> cases = {
        {"empty", {}},
        {"shorter than the header", {0, 2, 1}},
        {"no first track", withByte(good, 2, 0)},
        {"last before first", withByte(withByte(good, 2, 3), 3, 2)},
        {"100 tracks", hundred},
        {"255 tracks in a short answer", withByte(good, 3, 255)},
        {"lead-out missing", cut(good, good.size() - 8)},
        {"data length hides the lead-out", withByte(good, 1, uint8_t(good[1] - 8))},
        {"second out of range", withByte(good, 4 + 8 + 6, 60)},
        {"frame out of range", withByte(good, 4 + 8 + 7, 75)},
        {"start inside the lead-in", withByte(good, 4 + 6, 1)},
        {"addresses run backwards", withByte(good, 4 + 16 + 5, 0)},
    };
    for (const HostileToc& c : cases) {
        CdTrackTable table;
        // A count left over from before must be cleared by the refusal.
        table.count = 7;
        EXPECT_FALSE(parseToc(c.answer.data(), c.answer.size(), table)) << c.what;
        EXPECT_EQ(table.count, 0) << c.what;
    }
}

TEST(CdToc, AFirstTrackOtherThanOneNumbersTracksByPlace) {
    std::vector<uint8_t> answer = makeTocAnswer({{100}, {200}, {300}});
    answer[2] = 2; // tracks 2 and 3 only: the third descriptor is then the lead-out
    CdTrackTable table;
    ASSERT_TRUE(parseToc(answer.data(), answer.size(), table));
    EXPECT_EQ(table.count, 2);
    // The second descriptor still runs to the third, 200 frames on; track 3 is found at index 1.
    EXPECT_EQ(unpackMsf(table.length[1]), 200);
}

} // namespace
