// The resource provider, its picture and font caches and their maps, and the handles that hold resources.

#include "support/ToolkitFixture.h"

#include "xgl/testing/ByteBuffer.h"
#include "xgl/testing/TgaWriter.h"

#include "xgl/src/Background.h"
#include "xgl/src/ResourceHandles.h"
#include "xgl/src/TextStyle.h"

#include <functional>
#include <memory>
#include <vector>

namespace {

// A 2 x 2 picture; with an alpha below 0xFF in one pixel when translucent.
std::vector<uint8_t> tinyTga(bool translucent, bool topDown = true) {
    Picture picture;
    picture.setSize(2, 2, true);
    picture.pixels()[0] = 0xFF112233;
    picture.pixels()[1] = 0xFF445566;
    // Index 2 is the first pixel of the lower row. If rows stored bottom-up were not turned on
    // loading, this value would turn up at index 0 instead, which the transparency test relies on.
    picture.pixels()[2] = translucent ? 0x80778899 : 0xFF778899;
    picture.pixels()[3] = 0xFFAABBCC;
    return tgaBytes(picture, topDown);
}

// Builds a style record of 40 bytes: eight 32-bit integers, with a 1 ahead of each of the four
// values, then two 32-bit colours. An id of 0 stands for no picture, so a test can leave out the
// glyph strips and name only a caret.
std::vector<uint8_t> styleRecord(int32_t kind, int32_t glyph, int32_t selection, int32_t caret) {
    return recordBytes([&](BinaryStream& s) {
        for (int32_t v : {1, kind, 1, glyph, 1, selection, 1, caret})
            s.writeInt32(v);
        s.writeUInt32(0xFF102030);
        s.writeUInt32(0xFF405060);
        return s.isGood();
    });
}

using ResourcesTest = ResourceTest;

// The entries are created in the order 7, -2, 3 but written in the order 3, 7, -2, so the bytes
// depend on the ids and not on the order of insertion. Each entry sets different fields, which
// lets a field that is dropped or swapped show up in the comparison after reading.
TEST_F(ResourcesTest, PictureMapWritesAndReadsBackEqual) {
    PictureManager written(nullptr);
    PictureMapEntry& a = written.pictureEntry(7);
    a.setTransparent(true);
    a.setFrameCount(63);
    PictureMapEntry& b = written.pictureEntry(-2); // sorts last: ids compare unsigned
    b.setFrameLayout(PictureInfo::horizontalFrames);
    b.setFrameCount(4);
    b.setLeftRightBorders(true);
    b.setLeftBorder(200);
    b.setRightBorder(200);
    PictureMapEntry& c = written.pictureEntry(3);
    c.setTopBottomBorders(true);
    c.setTopBorder(2);
    c.setBottomBorder(8);
    const std::vector<uint8_t> bytes = recordBytes([&](BinaryStream& s) { return written.writeMap(s); });
    // Two 32-bit header values, version and count, take 8 bytes and each entry takes 37, so three
    // entries give 119.
    ASSERT_EQ(bytes.size(), 8u + 3u * 37u);
    EXPECT_EQ(bytes[8], 3); // first entry: id 3
    // The third entry starts at byte 82. Its id -2 is 0xFFFFFFFE, stored low byte first, so 0xFE
    // here proves both the unsigned order and the byte order.
    EXPECT_EQ(bytes[8 + 2 * 37], 0xFE);

    ByteBuffer buffer(bytes);
    BinaryStream stream(buffer);
    // Reading a map needs no provider: the entries are filled from the stream alone and no picture
    // is loaded.
    PictureManager read(nullptr);
    ASSERT_TRUE(read.readMap(stream));
    EXPECT_TRUE(read.isReady());
    ASSERT_EQ(read.entryCount(), 3u);
    for (int32_t id : {7, -2, 3}) {
        const PictureInfo& want = written.findPictureEntry(id)->properties();
        const PictureMapEntry* got = read.findPictureEntry(id);
        ASSERT_NE(got, nullptr) << id;
        EXPECT_FALSE(got->detectsTransparency()) << "a listed picture takes the map's word";
        const PictureInfo& have = got->properties();
        EXPECT_EQ(have.isTransparent(), want.isTransparent()) << id;
        EXPECT_EQ(have.frameLayout(), want.frameLayout()) << id;
        EXPECT_EQ(have.frameCount(), want.frameCount()) << id;
        EXPECT_EQ(have.borderFlags(), want.borderFlags()) << id;
        EXPECT_EQ(have.topBorder(), want.topBorder()) << id;
        EXPECT_EQ(have.bottomBorder(), want.bottomBorder()) << id;
        EXPECT_EQ(have.leftBorder(), want.leftBorder()) << id;
        EXPECT_EQ(have.rightBorder(), want.rightBorder()) << id;
    }
    // Writing the map that was read must give the same bytes again, which also covers anything
    // stored in an entry that the getters above do not compare.
    EXPECT_EQ(recordBytes([&](BinaryStream& s) { return read.writeMap(s); }), bytes);
}

TEST_F(ResourcesTest, FontMapWritesAndReadsBackEqual) {
    FontManager* fonts = provider->fontManager();
    ASSERT_EQ(fonts->entryCount(), 12u);
    const std::vector<uint8_t> bytes = recordBytes([&](BinaryStream& s) { return fonts->writeMap(s); });
    ASSERT_EQ(bytes.size(), 104u); // the size of the program's own font map
    // The cache was filled from this same resource, so writing it back unchanged must reproduce
    // the resource byte for byte, order included.
    EXPECT_EQ(bytes, *table.find("FM", 1));

    ByteBuffer buffer(bytes);
    BinaryStream stream(buffer);
    FontManager read(nullptr, nullptr);
    ASSERT_TRUE(read.readMap(stream));
    // These are the twelve ids counted above. Finding an entry does not load its style, so null
    // managers are enough here.
    for (int32_t id : {1, 2, 3, 4, 5, 6, 7, 8, 28, 86, 140, 156})
        EXPECT_NE(read.findEntry(id), nullptr) << id;
}

TEST_F(ResourcesTest, OldOrDamagedMapsGiveEmptyReadyCaches) {
    // The field entries is the count expected after reading into a cache that already holds one
    // entry: 1 means the old content was left alone, 0 means it was cleared.
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        size_t entries;
    };
    const std::vector<Case> cases = {
        {"version 2", recordBytes([](BinaryStream& s) {
             // The other version number ends the reading before the count of 5 matters, so the
             // cache keeps the entry it had.
             s.writeInt32(2);
             s.writeUInt32(5);
             return true;
         }),
         1},
        {"entries cut short", recordBytes([](BinaryStream& s) {
             s.writeInt32(3);
             s.writeUInt32(3);
             // The header promises three entries but only 8 bytes follow, less than one entry of
             // 37. No partly read entry may stay behind.
             for (int32_t v : {7, 1})
                 s.writeInt32(v);
             return true;
         }),
         0},
        {"a count far beyond the data", recordBytes([](BinaryStream& s) {
             s.writeInt32(3);
             // The count must not be trusted for reserving memory or for looping: no entry data
             // follows it, and the result is an empty cache.
             s.writeUInt32(0xFFFFFFFF);
             return true;
         }),
         0},
    };
    for (const Case& c : cases) {
        PictureManager pictures(nullptr);
        pictures.pictureEntry(99); // what the cache held before
        ByteBuffer buffer(c.bytes);
        BinaryStream stream(buffer);
        // Damage is not reported through the return value, which is true in these three cases. A
        // caller can tell the outcome only from the entries.
        EXPECT_TRUE(pictures.readMap(stream)) << c.what;
        EXPECT_EQ(pictures.entryCount(), c.entries) << c.what;
    }

    table.add("PM", 5, cases[0].bytes);
    PictureManager fromResource(provider.get());
    // A map resource that is absent does count as a failure, unlike one that is present but old or
    // damaged. The failed call leaves the manager usable, so the same object can be initialised
    // with id 5 next.
    EXPECT_FALSE(fromResource.init(6)) << "a missing map";
    EXPECT_FALSE(fromResource.isReady());
    EXPECT_TRUE(fromResource.init(5));
    EXPECT_TRUE(fromResource.isReady());
    EXPECT_EQ(fromResource.entryCount(), 0u);

    ResourceTable emptyTable;
    ResourceProvider none(emptyTable.module());
    EXPECT_TRUE(none.init(0, 0)) << "map id 0 opens nothing";
    EXPECT_TRUE(none.pictureManager()->isReady());
    EXPECT_TRUE(none.fontManager()->isReady());
    none.exit();
}

TEST_F(ResourcesTest, ProviderInitialisesOnceAndFailsWithoutItsMaps) {
    PictureManager* pictures = provider->pictureManager();
    FontManager* fonts = provider->fontManager();
    // A second init succeeds without rebuilding anything. Replacing the managers would leave
    // pointers such as the two taken above dangling.
    EXPECT_TRUE(provider->init(1, 1));
    EXPECT_EQ(provider->pictureManager(), pictures);
    EXPECT_EQ(provider->fontManager(), fonts);
    EXPECT_EQ(fonts->pictureManager(), pictures);

    ResourceProvider missing(table.module());
    // Initialisation is all or nothing. With ids 1 and 1 it succeeds on this table, so the absent
    // map 2 alone makes it fail, and neither manager is kept even though the other map could be
    // opened.
    EXPECT_FALSE(missing.init(1, 2));
    EXPECT_EQ(missing.pictureManager(), nullptr);
    EXPECT_EQ(missing.fontManager(), nullptr);
    EXPECT_FALSE(missing.isInitialised());
}

TEST_F(ResourcesTest, UseCountsKeepAPictureWhileAnybodyHoldsIt) {
    table.add("PICTURE", 300, tinyTga(false));
    PictureManager* pictures = provider->pictureManager();
    Picture* first = pictures->acquire(300, false);
    ASSERT_NE(first, nullptr);
    // The second argument does not select a separate copy: both calls share one picture and add to
    // one count.
    EXPECT_EQ(pictures->acquire(300, true), first);
    EXPECT_EQ(pictures->useCount(300), 2);

    // The result tells whether the picture is now free of users: false while a use remains, true
    // when the count reaches or already was zero. The count does not go below zero, as the surplus
    // release further down shows.
    EXPECT_FALSE(pictures->release(300));
    EXPECT_TRUE(pictures->findEntry(300)->isLoaded());
    EXPECT_TRUE(pictures->release(300));
    EXPECT_FALSE(pictures->findEntry(300)->isLoaded()) << "the last release deletes the picture";
    EXPECT_NE(pictures->findEntry(300), nullptr) << "and keeps the entry";
    EXPECT_TRUE(pictures->release(300));
    EXPECT_EQ(pictures->useCount(300), 0);
    EXPECT_TRUE(pictures->release(12345)) << "an id never acquired";
}

TEST_F(ResourcesTest, AMissingPictureIsTriedAgainAndCountedEachTime) {
    PictureManager* pictures = provider->pictureManager();
    EXPECT_EQ(pictures->acquire(404, false), nullptr);
    EXPECT_EQ(pictures->acquire(404, false), nullptr);
    // Failed acquires count as well, so a caller releases once per acquire without having to
    // remember whether it got a picture.
    EXPECT_EQ(pictures->useCount(404), 2);
    table.add("PICTURE", 404, tinyTga(false));
    EXPECT_NE(pictures->acquire(404, false), nullptr) << "the next acquire loads it";
    // Three releases balance the two failed acquires and the successful one.
    for (int i = 0; i < 3; ++i)
        pictures->release(404);
}

TEST_F(ResourcesTest, AnUnlistedPictureLearnsItsTransparencyOnceFromItsPixels) {
    table.add("PICTURE", 301, tinyTga(true, false));
    table.add("PICTURE", 302, tinyTga(false));
    PictureManager* pictures = provider->pictureManager();

    Picture* translucent = pictures->acquire(301, false);
    ASSERT_NE(translucent, nullptr);
    EXPECT_TRUE(translucent->isTransparent());
    EXPECT_EQ(translucent->frameLayout(), PictureInfo::verticalFrames);
    EXPECT_EQ(translucent->frameCount(), 0);
    EXPECT_EQ(translucent->borderFlags(), 0);
    EXPECT_EQ(translucent->pixels()[2], 0x80778899u) << "rows stored bottom-up are turned";
    Picture* opaque = pictures->acquire(302, false);
    ASSERT_NE(opaque, nullptr);
    EXPECT_FALSE(opaque->isTransparent());
    // Both counts drop to zero here, which unloads the pictures. Without this, the next acquire of
    // 301 would return the loaded picture and never see the new pixels.
    pictures->release(301);
    pictures->release(302);

    // New pixels under the same id: the learnt transparency stays with the entry.
    table.add("PICTURE", 301, tinyTga(false));
    Picture* again = pictures->acquire(301, false);
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(again->isTransparent());
    pictures->release(301);

    // A listed picture takes the map's word whatever its pixels say.
    PictureMapEntry& listed = pictures->pictureEntry(303);
    // An entry made on demand would work out its transparency from the pixels. Switching that off
    // puts it in the state of an entry read from a map.
    listed.setDetectsTransparency(false);
    listed.setFrameCount(2);
    table.add("PICTURE", 303, tinyTga(true));
    Picture* mapped = pictures->acquire(303, false);
    ASSERT_NE(mapped, nullptr);
    EXPECT_FALSE(mapped->isTransparent());
    // The frames are stacked vertically by default, so a height of 2 divided by 2 frames gives 1.
    EXPECT_EQ(mapped->frameHeight(), 1u);
    listed.setTransparent(true);
    EXPECT_TRUE(mapped->isTransparent()) << "an entry's setter reaches its loaded picture";
    pictures->release(303);
}

TEST_F(ResourcesTest, TextStylesAreReadFromTheirRecordAndHoldTheirPictures) {
    FontManager* fonts = provider->fontManager();
    PictureManager* pictures = provider->pictureManager();
    TextStyle* three = fonts->acquire(3, false);
    ASSERT_NE(three, nullptr);
    EXPECT_EQ(three->kind(), 0);
    EXPECT_EQ(three->glyphPictureId(), 27);
    EXPECT_EQ(three->selectionGlyphPictureId(), 40);
    EXPECT_EQ(three->caretPictureId(), 0);
    EXPECT_EQ(three->fillColour, 0xFFFF0000u);
    EXPECT_EQ(three->caretColour, 0xFFB5F7FFu);
    EXPECT_NE(three->mainFont(), nullptr);
    EXPECT_NE(three->selectionFont(), nullptr);
    EXPECT_GT(three->height(), 0);

    TextStyle* seven = fonts->acquire(7, false);
    ASSERT_NE(seven, nullptr);
    // A style acquires its pictures through the picture manager, so two styles sharing a strip add
    // two uses but load it once.
    EXPECT_EQ(pictures->useCount(27), 2) << "both styles use strip 27";
    EXPECT_EQ(seven->glyphPicture(), three->glyphPicture());

    fonts->release(3);
    EXPECT_EQ(pictures->useCount(27), 1);
    // Strip 40 was held by style 3 alone and goes with it, while strip 27 stays loaded for style
    // 7.
    EXPECT_EQ(pictures->useCount(40), 0);
    fonts->release(7);
    EXPECT_EQ(pictures->totalUses(), 0);
}

TEST_F(ResourcesTest, StylesThatCannotBeReadAreCountedAndGiveNothing) {
    table.add("FNT", 600, std::vector<uint8_t>(39, 0)); // one byte short
    // With both glyph ids 0 the style has no font and a height of 0, yet acquiring it still
    // succeeds: a missing picture does not make the record unreadable.
    table.add("FNT", 601, styleRecord(0, 0, 0, 77));    // a caret picture that does not exist
    table.add("FNT", 602, styleRecord(5, 27, 40, 0));   // another kind: holds nothing
    FontManager* fonts = provider->fontManager();
    EXPECT_EQ(fonts->acquire(600, false), nullptr);
    EXPECT_EQ(fonts->acquire(599, false), nullptr);
    EXPECT_EQ(fonts->useCount(600), 1);
    EXPECT_EQ(fonts->useCount(599), 1);
    TextStyle* caretOnly = fonts->acquire(601, false);
    ASSERT_NE(caretOnly, nullptr);
    EXPECT_EQ(caretOnly->mainFont(), nullptr);
    EXPECT_EQ(caretOnly->height(), 0);
    EXPECT_EQ(provider->pictureManager()->useCount(77), 1) << "a missing caret picture still counts";
    TextStyle* inert = fonts->acquire(602, false);
    ASSERT_NE(inert, nullptr);
    EXPECT_EQ(inert->glyphPicture(), nullptr);
    // The record names strips 27 and 40, but a style of kind 5 takes no use of them, so there is
    // nothing to give back later.
    EXPECT_EQ(provider->pictureManager()->useCount(27), 0);
    for (int32_t id : {600, 599, 601, 602})
        fonts->release(id);

    FontManager lonely(provider.get(), nullptr);
    EXPECT_EQ(lonely.acquire(1, false), nullptr) << "no styles without a picture manager";
    lonely.release(1);
}

TEST_F(ResourcesTest, HandlesGiveBackExactlyWhatTheyTook) {
    PictureManager* pictures = provider->pictureManager();
    PictureHandle handle(fixture::panelPicture);
    EXPECT_FALSE(handle.release(pictures)) << "nothing held";
    EXPECT_FALSE(handle.attach(nullptr, false));
    EXPECT_TRUE(handle.attach(pictures, false));
    // Attaching again while held reports success but adds no use, so one release is enough.
    EXPECT_TRUE(handle.attach(pictures, false)) << "attached once";
    EXPECT_EQ(pictures->useCount(fixture::panelPicture), 1);
    ASSERT_NE(handle.object(), nullptr);

    // Changing the id of a held handle moves the use in one call: the panel's count falls to 0 and
    // the lamp's rises to 1.
    EXPECT_TRUE(handle.setId(fixture::lampPicture, pictures, false));
    EXPECT_EQ(pictures->useCount(fixture::panelPicture), 0);
    EXPECT_EQ(pictures->useCount(fixture::lampPicture), 1);
    EXPECT_FALSE(handle.setId(fixture::lampPicture, pictures, false)) << "the same id, still held";
    // Without a manager the old use cannot be given back, so the handle has to remember which id
    // it holds apart from the id it now names. Here it names the panel and still holds the lamp.
    EXPECT_FALSE(handle.setId(fixture::panelPicture, nullptr, false)) << "no manager: only the id";
    EXPECT_EQ(handle.id(), fixture::panelPicture);
    EXPECT_TRUE(handle.isHeld());

    // A missing picture is counted by the cache, so the handle gives that use back too.
    PictureHandle missing(777);
    // Success means that a use was taken, not that a picture exists, so callers have to check the
    // object as well.
    EXPECT_TRUE(missing.attach(pictures, false));
    EXPECT_EQ(missing.object(), nullptr);
    EXPECT_EQ(pictures->useCount(777), 1);
    EXPECT_TRUE(missing.release(pictures));
    EXPECT_EQ(pictures->useCount(777), 0);

    // The handle still holds the lamp, under the panel's id: the lamp is what it gives back.
    EXPECT_TRUE(handle.setId(0, pictures, false));
    EXPECT_EQ(pictures->useCount(fixture::lampPicture), 0);
    EXPECT_EQ(pictures->totalUses(), 0);
    EXPECT_EQ(handle.object(), nullptr);
}

TEST_F(ResourcesTest, ProgramResourcesAreOpenedWithoutAnApplication) {
    // The program's resources are state shared by the whole process, so the previous module is
    // saved here and put back at the end for later tests. The checks in between are EXPECT and not
    // ASSERT, because an ASSERT that failed would return before the restore.
    const ResourceModule* previous = programResources();
    setProgramResources(table.module());
    ResourceProvider program;
    EXPECT_TRUE(program.init(1, 1));
    EXPECT_EQ(program.fontManager()->entryCount(), 12u);
    EXPECT_NE(openProgramResource(3, "FNT"), nullptr);
    // The lookup needs both id and type to match: 3 exists as a FNT but not as a FRM.
    EXPECT_EQ(openProgramResource(3, "FRM"), nullptr);
    program.exit();
    setProgramResources(previous);
}

} // namespace
