// The program's own temporary files: the names its replacements and its tag writer give them, the tests
// that tell such a name from any other, whether the process a name carries still runs, and the removal of
// what dead processes left, which keeps every other file.

#include "platform/files/OwnTemporaryFiles.h"
#include "platform/processes/ProcessLife.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <set>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// POSIX leaves this declaration to the program; posix_spawn() below hands the environment on to
// the child.
extern char** environ;

namespace {

using namespace platform;

// A process started here: a short one is waited for (its id then names no process), a long one runs until
// the object goes.
class Child {
public:
    explicit Child(bool ended) {
        const char* program = ended ? "/bin/true" : "/bin/sleep";
        // Both programs get the same arguments: "true" ignores the 60, and "sleep" takes it as
        // seconds, which also limits how long a child can outlive its test.
        char* const arguments[] = {const_cast<char*>(program), const_cast<char*>("60"), nullptr};
        EXPECT_EQ(posix_spawn(&pid_, program, nullptr, nullptr, arguments, environ), 0);
        if (ended) reap();
    }
    // The kill comes before the wait, or the destructor would block until the sleep ends. A child
    // already waited for is not signalled, since its id may by then belong to another process.
    ~Child() {
        if (running_) ::kill(pid_, SIGKILL);
        reap();
    }
    long pid() const { return pid_; }

private:
    // Waits at most once, so the destructor may call it again after the constructor has done so.
    void reap() {
        if (!running_) return;
        ::waitpid(pid_, nullptr, 0);
        running_ = false;
    }
    pid_t pid_ = 0;
    bool running_ = true;
};

// A scratch folder that goes with all its contents when the object does. Files are given by bare
// name, and native() turns such a name into a full path.
class Folder {
public:
    Folder() {
        char pattern[] = "/tmp/selvane-own-XXXXXX";
        if (::mkdtemp(pattern)) root_ = pattern;
        EXPECT_FALSE(root_.empty());
    }
    ~Folder() {
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }
    std::string native(const std::string& name) const { return root_ + "/" + name; }
    // The stream is a temporary, so the file is written and closed by the end of the statement.
    void put(const std::string& name) const { std::ofstream(native(name)) << "bytes"; }
    // Returns a set because directory_iterator promises no order. A link is listed under its own
    // name, not its target's.
    std::set<std::string> names() const {
        std::set<std::string> out;
        for (const auto& entry : std::filesystem::directory_iterator(root_))
            out.insert(entry.path().filename().string());
        return out;
    }
    const std::string& root() const { return root_; }

private:
    std::string root_;
};

// The report is set as a plain function, which can carry no state, so it collects the names in
// this global.
std::vector<std::string> reported;
void report(const std::string& removed) {
    reported.push_back(removed);
}

// Doubtful cases count as running, because a wrong "gone" would let a live process lose its files.
// Among the odd ids, 1L << 40 does not fit a 32-bit pid_t: cut down to 32 bits it would turn into
// 0.
TEST(ProcessLife, OnlyAProcessThatIsGoneCountsAsNotRunning) {
    Child ended(true);
    Child running(false);
    EXPECT_FALSE(processMayRun(ended.pid()));
    EXPECT_TRUE(processMayRun(running.pid()));
    EXPECT_TRUE(processMayRun(currentProcessId()));
    EXPECT_EQ(currentProcessId(), static_cast<long>(::getpid()));
    // Ended but not reaped: its id is still taken.
    pid_t zombie = ::fork();
    ASSERT_GE(zombie, 0);
    // _exit() ends the child without running the exit handlers or flushing the buffers it copied
    // from the test program.
    if (zombie == 0) ::_exit(0);
    ::usleep(50000);
    // If the child has not ended within the pause it is still running, so the expectation holds
    // either way.
    EXPECT_TRUE(processMayRun(zombie));
    ::waitpid(zombie, nullptr, 0);
    // Only the wait above releases the id.
    EXPECT_FALSE(processMayRun(zombie));
    // Ids that name groups of processes or none at all are never taken as gone.
    for (long id : {0L, -1L, -static_cast<long>(::getpid()), 1L << 40})
        EXPECT_TRUE(processMayRun(id)) << id;
}

TEST(OwnTemporaryNames, AreToldFromEveryOtherName) {
    struct Case {
        const char* name;
        bool replacement;
        long pid;
    };
    // These two names mark the limit for the part between the dots: 200 characters are accepted,
    // 201 are not.
    const std::string stem200(200, 'n');
    const std::string long200 = "." + stem200 + ".5-0-0.tmp";
    const std::string long201 = "." + stem200 + "n.5-0-0.tmp";
    // The form is a dot, a part that is not empty, a dot, three numbers joined by hyphens, and
    // ".tmp". The first number is a process id and may not be 0. No number may have a leading
    // zero: "0" passes, "00" and "01234" do not. The second goes up to 4294967295 here while the
    // eleven digits of 42949672950 are refused, and the third passes with six digits but not with
    // seven. The first part may itself hold dots and spaces.
    const Case cases[] = {
        {".collection.qxl.1234-0-56.tmp", true, 1234},
        {".a.1-0-0.tmp", true, 1},
        {".Case 1.qxl.99-4294967295-999999.tmp", true, 99},
        {".x.y.z.2-12-3.tmp", true, 2},
        {long200.c_str(), true, 5},
        {long201.c_str(), false, 0},
        {"collection.qxl.1234-0-56.tmp", false, 0},
        {".collection.qxl.1234-0-56.tmp.bak", false, 0},
        {".collection.qxl.0-0-1.tmp", false, 0},
        {".collection.qxl.01234-0-1.tmp", false, 0},
        {".collection.qxl.1234-00-1.tmp", false, 0},
        {".collection.qxl.1234-0-1234567.tmp", false, 0},
        {".collection.qxl.1234-42949672950-1.tmp", false, 0},
        {".collection.qxl.1234-0.tmp", false, 0},
        {".collection.qxl.1234-0-1-2.tmp", false, 0},
        {".collection.qxl.12a4-0-1.tmp", false, 0},
        {".collection.qxl.-1-0-1.tmp", false, 0},
        {"..1234-0-1.tmp", false, 0},
        {".notes.tmp", false, 0},
        {".tmp", false, 0},
        {".settings.conf.tmp-Ab12Cd", false, 0},
    };
    for (const Case& c : cases) {
        // No case expects -7, so a match that forgot to set the id would show.
        long pid = -7;
        EXPECT_EQ(isReplacementName(c.name, pid), c.replacement) << c.name;
        // After a refusal the value of pid is left open, so it is checked for matches only.
        if (c.replacement) {
            EXPECT_EQ(pid, c.pid) << c.name;
        }
    }

    struct CopyCase {
        const char* name;
        const char* base;
        bool copy;
    };
    // Tag copies keep only the first 100 characters of a long base name. For the base of 120, the
    // cut name is recognised and the uncut one is not.
    const std::string base120(120, 'b');
    const std::string copyOfLong = "." + base120.substr(0, 100) + ".tag-8-0-1";
    const std::string copyOfLongUncut = "." + base120 + ".tag-8-0-1";
    // A copy's name is tested against one given base, so the same name matches "song.mp3" and
    // fails for "other.mp3". After the three numbers there may be a dot and exactly six letters or
    // digits: "Ab12Cd" passes, while "Ab12C" is too short and "Ab-2Cd" has a hyphen.
    const CopyCase copies[] = {
        {".song.mp3.tag-77-3-12", "song.mp3", true},
        {".song.mp3.tag-77-3-12.Ab12Cd", "song.mp3", true},
        {".song.mp3.tag-77-3-12.XXXXXX", "song.mp3", true},
        {".song.mp3.tag-77-3-12.Ab12C", "song.mp3", false},
        {".song.mp3.tag-77-3-12.Ab-2Cd", "song.mp3", false},
        {".song.mp3.tag-77-3-12.tmp", "song.mp3", false},
        {".song.mp3.tag-77-3", "song.mp3", false},
        {".song.mp3.tag-notes", "song.mp3", false},
        {"song.mp3.tag-77-3-12", "song.mp3", false},
        {".other.mp3.tag-77-3-12", "song.mp3", false},
        {".song.mp3.tag-77-3-12", "other.mp3", false},
        {".song.mp3.77-3-12.tmp", "song.mp3", false},
        {copyOfLong.c_str(), base120.c_str(), true},
        {copyOfLongUncut.c_str(), base120.c_str(), false},
    };
    for (const CopyCase& c : copies) {
        long pid = -7;
        EXPECT_EQ(isTagCopyName(c.name, c.base, pid), c.copy) << c.name << " of " << c.base;
    }
}

// What the program makes, it recognises: the names carry this process, also for names too long to keep.
TEST(OwnTemporaryNames, TheFilesMadeHaveTheNamesThatAreRecognised) {
    Folder folder;
    // The second base has 234 characters, over the 200 that isReplacementName() accepts and the
    // 100 that a tag copy keeps, so both names made from it must carry a shortened base.
    for (const std::string& base : {std::string("collection.qxl"), std::string(230, 'q') + ".mp3"}) {
        SCOPED_TRACE(base.size());
        const std::string target = folder.native(base);
        std::string made;
        int fd = createOwnTemporary(target, OwnTemporaryKind::Replacement, O_WRONLY, 0600, made);
        ASSERT_GE(fd, 0) << made;
        ::close(fd);
        std::string name = made.substr(made.rfind('/') + 1);
        long pid = 0;
        EXPECT_TRUE(isReplacementName(name, pid)) << name;
        EXPECT_EQ(pid, currentProcessId());
        // The file is made beside its target, where a rename onto the target stays within one
        // folder.
        EXPECT_EQ(made.substr(0, made.rfind('/')), folder.root());

        fd = createOwnTemporary(target, OwnTemporaryKind::TagCopy, O_RDWR, 0600, made);
        ASSERT_GE(fd, 0) << made;
        ::close(fd);
        name = made.substr(made.rfind('/') + 1);
        // The full base is passed in, so the test has to shorten it the same way as the creation
        // did.
        EXPECT_TRUE(isTagCopyName(name, base, pid)) << name;
        EXPECT_EQ(pid, currentProcessId());
        // The two forms do not overlap: a tag copy must not pass for a replacement.
        EXPECT_FALSE(isReplacementName(name, pid)) << name;
    }
    // Made exclusively: nothing in the folder but the four new files.
    EXPECT_EQ(folder.names().size(), 4u);
}

// A folder holding what a dead save left, what a running one writes, and the user's own files that look
// alike: only the first goes, and the report hears of it.
TEST(OwnTemporaryFiles, OnlyWhatDeadProcessesLeftIsRemoved) {
    Child ended(true);
    Child running(false);
    const std::string dead = std::to_string(ended.pid());
    const std::string alive = std::to_string(running.pid());
    const std::string own = std::to_string(currentProcessId());
    Folder folder;
    // The first two names are for the clean-up of replacements, the last two for that of tag
    // copies, with and without the six-character ending.
    const std::vector<std::string> gone = {
        ".collection.qxl." + dead + "-0-17.tmp", ".Case1.qxl." + dead + "-3-5.tmp",
        ".song.mp3.tag-" + dead + "-1-2", ".song.mp3.tag-" + dead + "-1-2.aB3dE9"};
    // The near misses each have a reason to stay: the process still runs, it is this very process,
    // the copy belongs to another song, or more text follows ".tmp".
    const std::vector<std::string> kept = {".collection.qxl." + alive + "-0-17.tmp",
                                           ".last.qxl." + own + "-2-9.tmp",
                                           ".song.mp3.tag-" + alive + "-0-1",
                                           ".other.mp3.tag-" + dead + "-0-1",
                                           ".notes.txt",
                                           ".mix." + dead + "-0-1.tmp.keep",
                                           "collection.qxl",
                                           "song.mp3"};
    for (const std::string& name : gone)
        folder.put(name);
    for (const std::string& name : kept)
        folder.put(name);
    // Not plain files: a folder and a link under names of the form stay.
    const std::string dirName = ".Case2.qxl." + dead + "-0-1.tmp";
    const std::string linkName = ".Case3.qxl." + dead + "-0-1.tmp";
    std::filesystem::create_directory(folder.native(dirName));
    // The link leads to an existing plain file, so a check that followed links would wrongly count
    // it as one.
    std::filesystem::create_symlink(folder.native("song.mp3"), folder.native(linkName));

    reported.clear();
    setLeftoverReport(report);
    // The closing slash is deliberate: the returned paths must still have a single slash before
    // the name, or the comparison below would fail.
    const std::vector<std::string> replacements = removeReplacementLeftovers(folder.root() + "/");
    // Takes the song and not the folder, which is why the dead process's copy of other.mp3 stays.
    const std::vector<std::string> copies = removeTagCopyLeftovers(folder.native("song.mp3"));
    // Takes the report function out again, so later removals do not add to the list.
    setLeftoverReport(nullptr);

    std::set<std::string> expected(kept.begin(), kept.end());
    expected.insert(dirName);
    expected.insert(linkName);
    EXPECT_EQ(folder.names(), expected);
    std::set<std::string> removed;
    for (const auto& list : {replacements, copies})
        for (const std::string& native : list) {
            EXPECT_EQ(native.substr(0, folder.root().size() + 1), folder.root() + "/");
            removed.insert(native.substr(folder.root().size() + 1));
        }
    EXPECT_EQ(removed, std::set<std::string>(gone.begin(), gone.end()));
    // The sets above would hide a repeated name; the plain count shows that four removals gave
    // four reports.
    EXPECT_EQ(reported.size(), gone.size());
    // Nothing there, nothing to do.
    EXPECT_TRUE(removeReplacementLeftovers(folder.native("missing")).empty());
}

} // namespace
