/*
 * Checks the file functions against real files: matching and finding names without regard to case,
 * reading, writing, copying, listing and removing. Tests that touch the disk build their own
 * TempDir, prepare it with std::filesystem and the mqltest helpers, then compare what a function
 * returned with what is on disk afterwards. Some move the current directory of the whole process
 * into that TempDir, so a later test that uses relative names must set its own. Several keep names
 * that differ only in case side by side, which needs a case-sensitive file system.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "os/files.hpp"
#include "os/paths.hpp"
#include "support/test_env.hpp"

using namespace mql::os;
using mqltest::TempDir;
namespace fs = std::filesystem;

TEST(Files, WildcardsMatchTheDosWayWithoutCase) {
    struct Case {
        const char* pattern;
        const char* name;
        bool match;
    } cases[] = {
        {"*.FLF", "standard.flf", true},
        {"*.flf", "BIG.FLF", true},
        {"*.FLF", "standard.flc", false},
        {"*.FLF", "flf", false},
        {"s?andard.*", "Standard.flf", true},
        {"?", "ab", false},
        {"??", "ab", true},
        {"*", "anything.at.all", true},
        {"*.*", "README", true},
        {"FIGURE.*", "figure", true},
        {"FIGURE.TXT", "figure.txt", true},
        {"FIGURE.TXT", "figure.txt.bak", false},
        {"a*b*c", "aXXbYYc", true},
        {"a*b*c", "aXXbYY", false},
        {"", "", true},
        {"", "x", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(wildcardMatch(c.pattern, c.name), c.match) << c.pattern << " vs " << c.name;
}

TEST(Files, LookupIgnoresCaseAndPrefersTheExactName) {
    TempDir t;
    fs::create_directories(t / "Fonts/Sub");
    mqltest::writeFile(t / "Fonts/Sub/Big.flf", "x");
    mqltest::writeFile(t / "Fonts/standard.flf", "x");
    mqltest::writeFile(t / "both.txt", "lower");
    mqltest::writeFile(t / "BOTH.TXT", "upper");
    mqltest::writeFile(t / "Both.Txt", "mixed");
    fs::current_path(t.path);
    // The found path carries the spelling on disk and has slashes for backslashes, but keeps "."
    // and ".." where they were asked: fonts/../both.txt becomes Fonts/../both.txt.
    struct Case {
        const char* asked;
        const char* found; // "" = not found
    } cases[] = {
        {"fonts/sub/big.FLF", "Fonts/Sub/Big.flf"},
        {"FONTS\\SUB\\BIG.FLF", "Fonts/Sub/Big.flf"},
        {"Fonts/standard.flf", "Fonts/standard.flf"},
        {"fonts/./STANDARD.FLF", "Fonts/./standard.flf"},
        {"fonts/../both.txt", "Fonts/../both.txt"},
        {"both.txt", "both.txt"},
        {"BOTH.TXT", "BOTH.TXT"},
        {"bOTH.txt", "BOTH.TXT"}, // first in name order: 'B' < 'b'
        {"fonts/missing.flf", ""},
        {"nodir/standard.flf", ""},
        {"", ""},
    };
    for (const auto& c : cases) {
        auto f = findPath(c.asked);
        EXPECT_EQ(f.value_or(""), c.found) << c.asked;
    }
    EXPECT_EQ(findPath(t.path + "/FONTS/SUB").value_or(""), t.path + "/Fonts/Sub");
    // With no such file the path falls back to the asked spelling, with just the backslash turned:
    // FONTS stays, although Fonts exists.
    EXPECT_EQ(pathForReading("FONTS\\nothing"), "FONTS/nothing");
}

TEST(Files, WritingANameInAnotherCaseWritesThatFile) {
    TempDir t;
    fs::create_directories(t / "Out");
    mqltest::writeFile(t / "FIGURE.TXT", "old");
    fs::current_path(t.path);
    // The name must resolve to the existing FIGURE.TXT before the file is opened; opening
    // figure.txt as spelt would leave two files here.
    ASSERT_TRUE(writeWholeFile("figure.txt", "new"));
    EXPECT_EQ(mqltest::readFile(t / "FIGURE.TXT"), "new");
    EXPECT_FALSE(mqltest::exists(t / "figure.txt"));

    // A new file in a directory found without regard to case keeps its own spelling.
    ASSERT_TRUE(writeWholeFile("out\\New.Txt", "a"));
    ASSERT_TRUE(appendToFile("OUT/new.txt", "b"));
    EXPECT_EQ(mqltest::readFile(t / "Out/New.Txt"), "ab");
    // A missing directory is not created on the way: the path comes back as given and the write
    // then fails.
    EXPECT_EQ(pathForWriting("missing/x.txt"), "missing/x.txt");
    EXPECT_FALSE(writeWholeFile("missing/x.txt", "a"));
    EXPECT_EQ(readWholeFile("OUT/NEW.TXT").value_or("?"), "ab");
    EXPECT_FALSE(readWholeFile("out").has_value());
    EXPECT_FALSE(readWholeFile("absent").has_value());
}

TEST(Files, ListingIsOfRegularFilesSortedWithoutCase) {
    TempDir t;
    for (const char* n : {"banner.flf", "Big.flf", "standard.FLF", "a.tlf", "notes.txt"})
        mqltest::writeFile(t / n, "x");
    fs::create_directory(t / "dir.flf");
    // A link counts by what it leads to: this one reaches a regular file and is listed, while the
    // dangling one below is left out, like the directory above.
    fs::create_symlink(t / "banner.flf", t / "link.flf");
    fs::create_symlink(t / "gone", t / "dangling.flf");
    auto got = listFiles(t.path, "*.FLF", true);
    // In plain byte order Big.flf would come first, since 'B' < 'b'; without case, "banner" comes
    // before "big".
    std::vector<std::string> want{"banner.flf", "Big.flf", "link.flf", "standard.FLF"};
    EXPECT_EQ(got, want);
    auto unsorted = listFiles(t.path, "*.flf", false);
    std::sort(unsorted.begin(), unsorted.end());
    EXPECT_EQ(unsorted.size(), 4u);
    EXPECT_TRUE(listFiles(t.path, "*.zzz", true).empty());
    EXPECT_TRUE(listFiles(t / "nowhere", "*", true).empty());
}

TEST(Files, ChangeDirectoryFindsTheNameWithoutCase) {
    TempDir t;
    fs::create_directories(t / "Work/Fonts");
    fs::current_path(t.path);
    ASSERT_TRUE(changeDirectory("WORK\\fonts"));
    EXPECT_EQ(currentDirectory(), fs::canonical(t / "Work/Fonts").string());
    EXPECT_FALSE(changeDirectory("nowhere"));
    EXPECT_TRUE(isDirectory(".."));
    EXPECT_FALSE(isRegularFile(".."));
}

TEST(Files, NulIsTheNullDevice) {
    for (const char* n : {"NUL", "nul", "NUL:", "nul:", "Nul"})
        EXPECT_TRUE(isNulDevice(n)) << n;
    for (const char* n : {"", "NULL", "nul.txt", "NUL::", "/dev/null"})
        EXPECT_FALSE(isNulDevice(n)) << n;
}

TEST(Files, TreeRemovalNeverFollowsALink) {
    TempDir t;
    fs::create_directories(t / "tree/sub");
    fs::create_directories(t / "keep");
    mqltest::writeFile(t / "keep/precious", "x");
    mqltest::writeFile(t / "tree/sub/f", "x");
    // Both links lead to keep: one lies inside the tree to be removed, the other is itself the
    // name given. Following either would delete keep/precious.
    fs::create_directory_symlink(t / "keep", t / "tree/link");
    fs::create_directory_symlink(t / "keep", t / "toplink");

    EXPECT_TRUE(removeTree(t / "toplink"));
    EXPECT_FALSE(mqltest::exists(t / "toplink"));
    EXPECT_TRUE(mqltest::exists(t / "keep/precious"));

    EXPECT_TRUE(removeTree(t / "TREE"));
    EXPECT_FALSE(mqltest::exists(t / "tree"));
    EXPECT_TRUE(mqltest::exists(t / "keep/precious"));
    EXPECT_FALSE(removeTree(t / "tree"));
}

// A plain name there as spelt answers without a listing; in another case it
// is still found. In the program's own private directory every name is one
// it made: found as spelt or in the case it was made in, whatever made it.
TEST(Files, PlainNamesAndTheProgramsOwnNames) {
    TempDir t;
    mqltest::writeFile(t / "Plain.txt", "x");
    mqltest::writeFile(t / "twin.txt", "x");
    mqltest::writeFile(t / "TWIN.TXT", "x");
    using Names = std::vector<std::string>;
    EXPECT_EQ(listFiles(t.path, "Plain.txt", false), Names{"Plain.txt"});
    EXPECT_EQ(listFiles(t.path, "PLAIN.TXT", false), Names{"Plain.txt"});
    // The exact spelling wins alone: twin.txt is not listed along with it, although the pattern
    // would match both without case.
    EXPECT_EQ(listFiles(t.path, "TWIN.TXT", false), Names{"TWIN.TXT"});
    EXPECT_TRUE(listFiles(t.path, "none.txt", false).empty());

    const std::string ws = t / "ws";
    ASSERT_TRUE(makePrivateDirectory(ws));
    // The three files are made in three ways, by replacing, copying and writing, and the lookups
    // below must find the result of each in another case.
    ASSERT_TRUE(replaceFile(ws + "/FIGCHK.TMP", "a"));
    ASSERT_TRUE(copyFile(t / "Plain.txt", ws + "/mqlproc.txt", false));
    ASSERT_TRUE(writeWholeFile(ws + "/FLFLIST.TMP", "b"));
    EXPECT_EQ(findPath(ws + "/figchk.tmp"), ws + "/FIGCHK.TMP");
    EXPECT_EQ(findPath(ws + "/MQLPROC.TXT"), ws + "/mqlproc.txt");
    EXPECT_FALSE(findPath(ws + "/none.tmp"));
    EXPECT_TRUE(removeFile(ws + "/flflist.tmp"));
    EXPECT_FALSE(fs::exists(ws + "/FLFLIST.TMP"));
    EXPECT_EQ(readWholeFile(ws + "/Figchk.Tmp"), "a");
}

TEST(Files, PrivateDirectoryOnlyWhenRealAndOwn) {
    TempDir t;
    EXPECT_TRUE(makePrivateDirectory(t / "ws"));
    struct stat st {};
    ASSERT_EQ(lstat((t / "ws").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0700u);

    EXPECT_TRUE(makePrivateDirectory(t / "ws")); // reused
    chmod((t / "ws").c_str(), 0755);
    EXPECT_FALSE(makePrivateDirectory(t / "ws")); // not made by us: left as it is
    ASSERT_EQ(lstat((t / "ws").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0755u);

    fs::create_directory_symlink(t / "ws", t / "link");
    EXPECT_FALSE(makePrivateDirectory(t / "link"));
    mqltest::writeFile(t / "file", "x");
    EXPECT_FALSE(makePrivateDirectory(t / "file"));
    EXPECT_FALSE(makePrivateDirectory(t / "no/such"));
}

namespace {

// Ends the test process if an open blocks: a hang is a failure, not a wait.
struct HangGuard {
    // SIGALRM ends the process by default, here after 20 seconds. The destructor cancels the
    // pending alarm, which would otherwise go off in a later test.
    HangGuard() { alarm(20); }
    ~HangGuard() { alarm(0); }
};

} // namespace

TEST(Files, WhatIsNotARegularFileIsRefusedWithoutBlocking) {
    HangGuard guard;
    TempDir t;
    ASSERT_EQ(mkfifo((t / "fifo").c_str(), 0600), 0);
    fs::create_directory(t / "dir");
    // An ordinary open of the FIFO would wait for its other end, which nothing here opens; a
    // directory has no contents to read; and /dev/zero has no end, so reading it whole would not
    // return.
    for (std::string p : {t / "fifo", t / "dir", std::string("/dev/zero")}) {
        SCOPED_TRACE(p);
        bool cut = false;
        EXPECT_FALSE(readWholeFile(p));
        EXPECT_FALSE(readFileStart(p, 10));
        EXPECT_FALSE(readFileTail(p, 10, cut));
        EXPECT_EQ(openForWriting(p, false), -1);
        EXPECT_EQ(openForWriting(p, true), -1);
        EXPECT_FALSE(copyFile(p, t / "copy", false));
        if (p == "/dev/zero") continue; // never written to in a test
        EXPECT_FALSE(writeWholeFile(p, "x"));
        EXPECT_FALSE(appendToFile(p, "x"));
        EXPECT_FALSE(createNewFile(p, "x"));
        EXPECT_FALSE(copyFile(t / "none", p, false));
    }
    EXPECT_FALSE(mqltest::exists(t / "copy"));

    // A regular file opened for writing comes back blocking.
    int fd = openForWriting(t / "out", false);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(fcntl(fd, F_GETFL) & O_NONBLOCK, 0);
    close(fd);
}

TEST(Files, HeadAndTailReadOnlyTheirBound) {
    TempDir t;
    mqltest::writeFile(t / "f", "one\ntwo\nthree\n");
    bool cut = true;
    EXPECT_EQ(readFileStart(t / "f", 100, &cut), "one\ntwo\nthree\n");
    EXPECT_FALSE(cut);
    EXPECT_EQ(readFileStart(t / "f", 5, &cut), "one\nt");
    EXPECT_TRUE(cut);
    EXPECT_EQ(readFileTail(t / "f", 100, cut), "one\ntwo\nthree\n");
    EXPECT_FALSE(cut);
    // The file has 14 bytes, so the last 9 are "wo\nthree\n". The broken line up to the first
    // newline is dropped, which leaves "three\n".
    EXPECT_EQ(readFileTail(t / "f", 9, cut), "three\n"); // from the first line start in the window
    EXPECT_TRUE(cut);
    // The last 3 bytes are "ee\n" and nothing follows the newline: an empty result, which is not a
    // failure.
    EXPECT_EQ(readFileTail(t / "f", 3, cut), ""); // the line start is the end
    mqltest::writeFile(t / "g", "abcdef");
    // With no newline to begin after, the bytes of the window are kept as they are.
    EXPECT_EQ(readFileTail(t / "g", 2, cut), "ef"); // no line start in the window
}

TEST(Files, CopiesInPiecesTurnCrLfIntoLf) {
    TempDir t;
    // CR LF pairs fall across the 64 KiB pieces; a lone CR stays.
    std::string dos, unix;
    for (int i = 0; i < 30000; ++i) {
        dos += "line\r\n";
        unix += "line\n";
    }
    // This carriage return has no byte after it to decide by, so it must still be written when the
    // input ends.
    dos += "end\r";
    unix += "end\r";
    mqltest::writeFile(t / "dos.txt", dos);
    EXPECT_TRUE(copyFile(t / "dos.txt", t / "text.txt", true));
    EXPECT_EQ(mqltest::readFile(t / "text.txt"), unix);
    EXPECT_TRUE(copyFile(t / "dos.txt", t / "bytes.txt", false));
    EXPECT_EQ(mqltest::readFile(t / "bytes.txt"), dos);
    // DOS.TXT resolves to dos.txt, the source itself. Truncating it as the destination would empty
    // it before it was read.
    EXPECT_FALSE(copyFile(t / "dos.txt", t / "DOS.TXT", false)); // onto itself
    EXPECT_EQ(mqltest::readFile(t / "dos.txt"), dos);
}

TEST(Files, ScratchFilesAreMadeNewNeverThroughALink) {
    TempDir t;
    mqltest::writeFile(t / "victim", "keep me");
    fs::create_symlink(t / "victim", t / "link");
    fs::create_directory(t / "dir");
    mqltest::writeFile(t / "dir/inside", "x");
    // Whatever stands at the name gives way: the link is replaced and not followed, the directory
    // goes with its contents, and an unused name is simply made.
    for (const char* name : {"link", "dir", "new"}) {
        EXPECT_TRUE(replaceFile(t / name, "answer")) << name;
        EXPECT_EQ(mqltest::readFile(t / name), "answer") << name;
        EXPECT_FALSE(fs::is_symlink(t / name)) << name;
    }
    EXPECT_EQ(mqltest::readFile(t / "victim"), "keep me");

    // A file that must be new never replaces what is there, in any case.
    EXPECT_FALSE(createNewFile(t / "VICTIM", "defaults"));
    fs::create_symlink(t / "nowhere", t / "dangling");
    // The link exists although its target does not, so the name counts as taken. Creating through
    // the link would make nowhere.
    EXPECT_FALSE(createNewFile(t / "dangling", "defaults"));
    EXPECT_FALSE(mqltest::exists(t / "nowhere"));
    EXPECT_EQ(mqltest::readFile(t / "victim"), "keep me");
}

TEST(Files, PrivateDirectoryIsRemovedOnlyByItsExactName) {
    TempDir t;
    fs::create_directory(t / "MQLTEMP");
    mqltest::writeFile(t / "MQLTEMP/mine", "user's own");
    EXPECT_FALSE(removePrivateDirectory(t / "mqltemp"));
    ASSERT_TRUE(makePrivateDirectory(t / "mqltemp"));
    EXPECT_TRUE(removePrivateDirectory(t / "mqltemp/"));
    EXPECT_FALSE(mqltest::exists(t / "mqltemp"));
    EXPECT_TRUE(mqltest::exists(t / "MQLTEMP/mine"));
    // With mode 0700 the directory behind the link has the mode of a private one, so being a link
    // must be reason enough to refuse.
    chmod((t / "MQLTEMP").c_str(), 0700);
    fs::create_directory_symlink(t / "MQLTEMP", t / "link");
    EXPECT_FALSE(removePrivateDirectory(t / "link"));
    EXPECT_FALSE(emptyPrivateDirectory(t / "link"));
    EXPECT_TRUE(mqltest::exists(t / "MQLTEMP/mine"));
}

TEST(Files, OutputBesideItsTargetReplacesItOnlyWhenDone) {
    TempDir t;
    mqltest::writeFile(t / "FIGURE.TXT", "old");
    // A mode unlike the usual defaults, so that finding it on the replaced file shows it was
    // carried over.
    chmod((t / "FIGURE.TXT").c_str(), 0640);
    auto temp = createFileBeside(t / "figure.txt");
    ASSERT_TRUE(temp);
    // The output must lie in the target's own directory, because a rename can put it in place in
    // one step only within one file system.
    EXPECT_EQ(fs::path(*temp).parent_path(), fs::path(t.path));
    mqltest::writeFile(*temp, "new");
    EXPECT_TRUE(replaceWithFile(*temp, t / "figure.txt"));
    EXPECT_EQ(mqltest::readFile(t / "FIGURE.TXT"), "new"); // the existing spelling
    EXPECT_FALSE(mqltest::exists(t / "figure.txt"));
    EXPECT_EQ(fs::status(t / "FIGURE.TXT").permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_FALSE(mqltest::exists(*temp));

    // What stands at the target is not a file: the target stays, the output goes.
    fs::create_directory(t / "DIR.TXT");
    temp = createFileBeside(t / "DIR.TXT");
    ASSERT_TRUE(temp);
    // The failed replacement also removes the temporary file, so the caller has nothing left to
    // clear away.
    EXPECT_FALSE(replaceWithFile(*temp, t / "DIR.TXT"));
    EXPECT_TRUE(fs::is_directory(t / "DIR.TXT"));
    EXPECT_FALSE(mqltest::exists(*temp));
}

TEST(Files, NamesBetweenTheScreenAndTheFileSystem) {
    // The screen form has one byte for each character and the disk form is UTF-8: è is the single
    // byte 8A on one side and the pair C3 A8 on the other. These rows must hold in both
    // directions, so a name read from the screen leads back to the same file.
    struct Case {
        std::string screen, disk;
    } cases[] = {
        {"plain.txt", "plain.txt"},
        {"cr\x8Ame.txt", "cr\xC3\xA8me.txt"},         // è
        {"caf\x82.txt", "caf\xC3\xA9.txt"},           // é
        {"\xE1\xE2\xE3", "\xC3\x9F\xCE\x93\xCF\x80"}, // ß Γ π
    };
    for (const auto& c : cases) {
        EXPECT_EQ(fileNameFromScreen(c.screen), c.disk) << c.screen;
        EXPECT_EQ(fileNameForScreen(c.disk), c.screen) << c.screen;
    }
    // What the screen cannot show, or bytes that are not UTF-8, show as '?'.
    EXPECT_EQ(fileNameForScreen("\xE2\x82\xAC.txt"), "?.txt"); // €
    // FF cannot occur in UTF-8. The literal is split because \xFFb would be read as one
    // hexadecimal escape.
    EXPECT_EQ(fileNameForScreen("a\xFF"
                                "b"),
              "a?b");
}
