/*
 * Checks the registry of file types and groups on which extension lookup, group membership and the
 * identification of paths rest. The registry is one shared instance: the fixture fills it with the
 * standard types before a test and empties it afterwards. Tests add types inside a scope, whose
 * token goes through begin, registration, end and undo in that order; a step out of turn must
 * leave the registry unchanged. Callers hold handles rather than records, so several tests look at
 * what a handle still answers once its type has been removed.
 */
#include "gp/src/Common/FileType.h"
#include "gp/src/Common/FileTypeRegistry.h"
#include "gp/src/Common/Path.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Counts the registry's own records instead of asking through handles, so a type that was hidden
// but not removed would still show.
size_t registeredTypes() {
    return FileTypeRegistry::instance().types.size();
}

class FileTypeTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(initFileTypes()); }
    void TearDown() override { exitFileTypes(); }

    // The application's scope, as its open makes it.
    FileTypeRegistration registerAppTypes() {
        // Ending the scope closes it to further registrations but keeps its types; the returned
        // token is what unregisterFileTypes later needs to remove them.
        FileTypeRegistration token = beginFileTypeRegistration();
        stripe = registerFileType("STR Selvane Stripe File", "STR Selvane Stripe Files", "str");
        // Joins a standard group from outside this scope, so undoing the scope has to take the
        // membership out of that group as well.
        mp3 = registerFileTypeInGroup("MPEG Audio Layer 3", "MPEG Audio Layer 3", "mp3", 0,
                                      standardFileTypeGroup(AudioFilesGroupIndex));
        endFileTypeRegistration(token);
        return token;
    }

    // Both handles are overwritten by each registerAppTypes call; a test that needs the earlier
    // ones copies them first.
    FileType stripe;
    FileType mp3;
};

struct StandardTypeCase {
    int index;
    const char* singular;
    const char* plural;
    std::vector<std::string> extensions;
};

TEST_F(FileTypeTest, StandardTypesHaveTheirNamesAndExtensions) {
    const StandardTypeCase cases[] = {
        {UnknownFileTypeIndex, "Unknown", "All Files", {"*"}},
        {DirectoryFileTypeIndex, "Directory", "Directories", {"*"}},
        {VolumeFileTypeIndex, "Volume", "Volumes", {"*"}},
        {WavFileTypeIndex, "WAV File", "WAV Files", {"wav"}},
        {AiffFileTypeIndex, "AIFF File", "AIFF Files", {"aif", "aiff"}},
        {Sd2FileTypeIndex, "SD2 File", "SD2 Files", {"sd2"}},
        {MidiFileTypeIndex, "MIDI File", "MIDI Files", {"mid"}},
        {ExecutableFileTypeIndex, "Executable File", "Executable Files", {"exe", "com"}},
        {DllFileTypeIndex, "Dynamic Link Library", "Dynamic Link Libraries", {"dll"}},
        {GifFileTypeIndex, "GIF File", "GIF Files", {"gif"}},
        {BitmapFileTypeIndex, "Bitmap File", "Bitmap Files", {"bmp"}},
        {PictureFileTypeIndex, "Picture File", "Picture Files", {"pic"}},
    };
    for (const StandardTypeCase& c : cases) {
        SCOPED_TRACE(c.singular);
        FileType type = standardFileType(c.index);
        ASSERT_FALSE(type.isNone());
        EXPECT_EQ(type.singularName(), c.singular);
        EXPECT_EQ(type.pluralName(), c.plural);
        EXPECT_EQ(type.extensions(), c.extensions);
    }
    // Twelve types occupy the indexes 0 to 11, so -1 and 12 are the nearest values outside, and
    // both give an empty handle.
    EXPECT_EQ(registeredTypes(), 12u);
    EXPECT_TRUE(standardFileType(-1).isNone());
    EXPECT_TRUE(standardFileType(12).isNone());
}

TEST_F(FileTypeTest, StandardGroupsHaveTheirMembers) {
    auto type = [](int index) { return standardFileType(index); };
    FileTypeGroup all = standardFileTypeGroup(AllFilesGroupIndex);
    // The group for all files is the very group that the Unknown type stands for on its own, so
    // both ways of reaching it compare equal.
    EXPECT_EQ(all, FileTypeGroup(type(UnknownFileTypeIndex)));
    EXPECT_EQ(all.pluralName(), "All Files");

    const std::pair<int, std::vector<FileType>> members[] = {
        {AudioFilesGroupIndex, {type(WavFileTypeIndex), type(AiffFileTypeIndex)}},
        {SampleFilesGroupIndex, {}},
        {BitmapFilesGroupIndex, {}},
        {MidiSequencesGroupIndex, {type(MidiFileTypeIndex)}},
    };
    for (const auto& [index, expected] : members) {
        SCOPED_TRACE(index);
        EXPECT_EQ(standardFileTypeGroup(index).members(), expected);
    }
    EXPECT_EQ(standardFileTypeGroup(AudioFilesGroupIndex).pluralName(), "Audio Files");
    EXPECT_EQ(standardFileTypeGroup(MidiSequencesGroupIndex).singularName(), "Midi Sequence");
    // The standard bitmap group has no members and is distinct from the one-type group made from
    // the Bitmap type.
    EXPECT_NE(standardFileTypeGroup(BitmapFilesGroupIndex), FileTypeGroup(type(BitmapFileTypeIndex)));
    EXPECT_TRUE(isFileTypeInGroup(type(WavFileTypeIndex), standardFileTypeGroup(AudioFilesGroupIndex)));
    EXPECT_FALSE(isFileTypeInGroup(type(MidiFileTypeIndex), standardFileTypeGroup(AudioFilesGroupIndex)));
    EXPECT_FALSE(isFileTypeInGroup(FileType(), standardFileTypeGroup(AudioFilesGroupIndex)));
    EXPECT_TRUE(standardFileTypeGroup(5).isNone());
}

TEST_F(FileTypeTest, ExtensionsIdentifyTypesWithoutCase) {
    // Matching ignores case but needs the whole extension, so "wa" is not WAV. Any extension of a
    // type will do, as "com" shows for executables, and an unlisted or empty one gives Unknown.
    const std::pair<const char*, int> cases[] = {
        {"AIFF", AiffFileTypeIndex},   {"aiff", AiffFileTypeIndex}, {"aif", AiffFileTypeIndex},
        {"AiF", AiffFileTypeIndex},    {"WAV", WavFileTypeIndex},   {"com", ExecutableFileTypeIndex},
        {"xyz", UnknownFileTypeIndex}, {"", UnknownFileTypeIndex},  {"wa", UnknownFileTypeIndex},
    };
    for (const auto& [extension, index] : cases) {
        SCOPED_TRACE(extension);
        EXPECT_EQ(findFileTypeByExtension(extension), standardFileType(index));
    }
    // An ambiguous extension gives an empty handle, unlike an unlisted one, which gives Unknown.
    EXPECT_TRUE(findFileTypeByExtension("*").isNone()) << "listed by Unknown, Directory and Volume";
}

TEST_F(FileTypeTest, AnExtensionListedTwiceIdentifiesNothing) {
    FileTypeRegistration token = beginFileTypeRegistration();
    // "WAV" clashes with the standard "wav" because case is ignored. While both are registered the
    // lookup can't choose between them; undoing the scope makes the standard type unique again.
    FileType other = registerFileType("Other WAV", "Other WAVs", "WAV");
    ASSERT_FALSE(other.isNone());
    endFileTypeRegistration(token);
    EXPECT_TRUE(findFileTypeByExtension("wav").isNone());
    unregisterFileTypes(token);
    EXPECT_EQ(findFileTypeByExtension("wav"), standardFileType(WavFileTypeIndex));
}

TEST_F(FileTypeTest, ScopesOpenOneAtATime) {
    FileTypeRegistration token = beginFileTypeRegistration();
    EXPECT_EQ(token.level, 1);
    // The token records how many types existed when the scope opened, here the twelve standard
    // ones.
    EXPECT_EQ(token.typeCount, 12);
    EXPECT_TRUE(isRegisteringFileTypes());

    // A second scope is refused while one is open, and the token shows it with -1 in all its
    // fields.
    FileTypeRegistration second = beginFileTypeRegistration();
    EXPECT_EQ(second.level, -1);
    EXPECT_EQ(second.typeCount, -1);
    EXPECT_EQ(second.groupCount, -1);

    // A copy with a changed count, 3 instead of 12, no longer matches the open scope, so it can't
    // close it. The refused token can't either.
    FileTypeRegistration foreign = token;
    foreign.typeCount = 3;
    endFileTypeRegistration(foreign);
    endFileTypeRegistration(second);
    EXPECT_TRUE(isRegisteringFileTypes());
    unregisterFileTypes(token);
    // This registration succeeds only if the scope is still open, which proves that the undo just
    // above was ignored.
    EXPECT_FALSE(registerFileType("Still", "Open", "stl").isNone()) << "undo while open does nothing";

    endFileTypeRegistration(token);
    EXPECT_FALSE(isRegisteringFileTypes());
    // Once the scope is closed, types and groups alike are turned down with an empty handle.
    EXPECT_TRUE(registerFileType("Late", "Lates", "late").isNone());
    EXPECT_TRUE(registerFileTypeGroup("Late", "Lates").isNone());
    unregisterFileTypes(token);
    EXPECT_EQ(registeredTypes(), 12u);
}

TEST_F(FileTypeTest, UndoingTheApplicationScopeLeavesTheStandardTypes) {
    FileTypeGroup audio = standardFileTypeGroup(AudioFilesGroupIndex);
    FileTypeRegistration token = registerAppTypes();
    EXPECT_EQ(findFileTypeByExtension("STR"), stripe);
    EXPECT_TRUE(isFileTypeInGroup(mp3, audio));
    EXPECT_TRUE(isFileTypeInGroup(mp3, FileTypeGroup(mp3)));
    EXPECT_EQ(FileTypeGroup(stripe).members(), std::vector<FileType>{stripe});
    EXPECT_EQ(FileTypeGroup(stripe).pluralName(), "STR Selvane Stripe Files");

    unregisterFileTypes(token);
    EXPECT_EQ(registeredTypes(), 12u);
    EXPECT_EQ(findFileTypeByExtension("str"), standardFileType(UnknownFileTypeIndex));
    // Back to WAV and AIFF: a group handle obtained before the scope reflects the removal too.
    EXPECT_EQ(audio.members().size(), 2u) << "the removed type is no longer a member";
    // A handle to a removed type stays usable but empty: no record, an empty name, and no group
    // when one is built from it.
    EXPECT_EQ(stripe.record(), nullptr);
    EXPECT_EQ(stripe.singularName(), "");
    EXPECT_TRUE(FileTypeGroup(stripe).isNone());
}

TEST_F(FileTypeTest, StaleHandlesNeverNameNewTypes) {
    FileTypeRegistration token = registerAppTypes();
    FileType old = stripe;
    unregisterFileTypes(token);
    // Registers the same names and extensions again. The old handle must still differ from the new
    // one, so equality can't rest on what the types are called.
    registerAppTypes();
    EXPECT_NE(old, stripe);
    EXPECT_FALSE(isFileTypeInGroup(old, FileTypeGroup(stripe)));
}

TEST_F(FileTypeTest, ScopesAreUndoneInReverseOrder) {
    FileTypeRegistration first = registerAppTypes();
    FileTypeRegistration second = beginFileTypeRegistration();
    FileType extra = registerFileType("Extra", "Extras", "xtr");
    endFileTypeRegistration(second);

    // Refused, because the second scope lies on top. The count stays at 12 standard types, 2 from
    // the first scope and 1 from the second, 15 in all.
    unregisterFileTypes(first);
    EXPECT_EQ(registeredTypes(), 15u);
    unregisterFileTypes(second);
    EXPECT_EQ(extra.record(), nullptr);
    unregisterFileTypes(first);
    EXPECT_EQ(registeredTypes(), 12u);
    // Undoing a scope a second time is harmless and must not eat into the standard types.
    unregisterFileTypes(first);
    EXPECT_EQ(registeredTypes(), 12u);
}

TEST_F(FileTypeTest, NoneHelpersGiveTheStandardEntries) {
    EXPECT_EQ(fileTypeOrUnknown(FileType()), standardFileType(UnknownFileTypeIndex));
    EXPECT_EQ(fileTypeOrUnknown(standardFileType(GifFileTypeIndex)), standardFileType(GifFileTypeIndex));
    EXPECT_EQ(fileTypeGroupOrAllFiles(FileTypeGroup()), standardFileTypeGroup(AllFilesGroupIndex));
    FileTypeGroup midi = standardFileTypeGroup(MidiSequencesGroupIndex);
    EXPECT_EQ(fileTypeGroupOrAllFiles(midi), midi);
}

TEST_F(FileTypeTest, IdentifyLooksOnlyAtExistingFiles) {
    char pattern[] = "/tmp/filetype-test-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string folder = pattern;
    // The name "b.*" is created literally, so that a real file carries the extension the catch-all
    // types list.
    for (const char* name : {"a.AIFF", "noext", "b.*"})
        std::ofstream(folder + "/" + name) << "x";
    auto pathOf = [&](const char* name) {
        Path path;
        // A lambda that returns a value can't use ASSERT, which returns without one, so a failed
        // conversion is only recorded here.
        EXPECT_TRUE(fromNative(folder + "/" + name, path));
        return path;
    };

    Path aiff = pathOf("a.AIFF");
    // The result says whether the path's type changed, not whether the type is known; that is why
    // the repeated call below gives false.
    EXPECT_TRUE(identifyFileType(aiff));
    EXPECT_EQ(aiff.type(), standardFileType(AiffFileTypeIndex));
    EXPECT_FALSE(identifyFileType(aiff)) << "unchanged the second time";

    Path missing = pathOf("c.wav");
    // The extension wav is registered, but without a file on disk the path keeps its empty type.
    EXPECT_FALSE(identifyFileType(missing));
    EXPECT_TRUE(missing.type().isNone());
    Path plain = pathOf("noext");
    EXPECT_FALSE(identifyFileType(plain));
    Path star = pathOf("b.*");
    // The "*" extension identifies nothing, so a type set beforehand must survive the call instead
    // of being cleared.
    star.setType(standardFileType(GifFileTypeIndex));
    EXPECT_FALSE(identifyFileType(star));
    EXPECT_EQ(star.type(), standardFileType(GifFileTypeIndex));
    Path folderPath;
    ASSERT_TRUE(fromNative(folder + "/", folderPath));
    EXPECT_FALSE(identifyFileType(folderPath));

    for (const char* name : {"a.AIFF", "noext", "b.*"})
        std::remove((folder + "/" + name).c_str());
    // rmdir needs an empty folder, hence the files are removed first.
    rmdir(folder.c_str());
}

// Uses no fixture, so it starts with an uninitialised registry, which holds because the other
// tests call exitFileTypes when they end. Before init, lookups and registrations give empty
// results, and an exit does no harm.
TEST(FileTypeLifecycleTest, RegistryWorksOnlyBetweenInitAndExit) {
    EXPECT_TRUE(standardFileType(WavFileTypeIndex).isNone());
    EXPECT_EQ(beginFileTypeRegistration().level, -1);
    EXPECT_FALSE(isRegisteringFileTypes());
    EXPECT_TRUE(registerFileType("Early", "Earlies", "erl").isNone());
    exitFileTypes();

    ASSERT_TRUE(initFileTypes());
    FileType wav = standardFileType(WavFileTypeIndex);
    // A repeated init changes nothing: earlier handles stay valid and no type is added twice. It
    // isn't counted either, since the single exit below empties the registry.
    ASSERT_TRUE(initFileTypes());
    EXPECT_EQ(standardFileType(WavFileTypeIndex), wav);
    EXPECT_EQ(registeredTypes(), 12u);

    FileTypeRegistration app = beginFileTypeRegistration();
    registerFileType("Left", "Lefts", "lft");
    endFileTypeRegistration(app);
    exitFileTypes(); // the application scope was never undone: everything is forgotten anyway
    EXPECT_EQ(registeredTypes(), 0u);
    EXPECT_TRUE(standardFileType(WavFileTypeIndex).isNone());
    // With the registry empty even Unknown is gone, so the lookup falls back to an empty handle.
    EXPECT_EQ(findFileTypeByExtension("wav"), FileType());
}

} // namespace
