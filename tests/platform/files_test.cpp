/*
 * Tests file access that accepts DOS-style names, with backslashes and in whatever case, on a file
 * system that tells cases apart. A typical test builds a small tree in a temporary directory,
 * moves into it where relative names matter, calls the platform functions and then inspects the
 * disk itself. Besides lookup, reading and writing, it covers listing, the NUL device, and the
 * handling of links and permissions when directories are removed or created.
 */
#include <gtest/gtest.h>

#include "platform/files.hpp"
#include "support/test_env.hpp"

using namespace mql::platform;
using mqltest::TempDir;
namespace fs = std::filesystem;

// A name without a dot still matches "*.*" and "FIGURE.*", as if it ended in an empty extension,
// but "*.FLF" does not match a bare "flf".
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
    // Three files differing only in case can exist together only on a case-sensitive file system,
    // which this test needs. In byte order BOTH.TXT comes before Both.Txt, since 'O' is less than
    // 'o'.
    TempDir t;
    fs::create_directories(t / "Fonts/Sub");
    mqltest::writeFile(t / "Fonts/Sub/Big.flf", "x");
    mqltest::writeFile(t / "Fonts/standard.flf", "x");
    mqltest::writeFile(t / "both.txt", "lower");
    mqltest::writeFile(t / "BOTH.TXT", "upper");
    mqltest::writeFile(t / "Both.Txt", "mixed");
    fs::current_path(t.path);
    // The answer carries the spelling found on disk and forward slashes, but keeps "." and ".."
    // steps as they were asked.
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
    // When the last name is missing, the directory part still takes its real spelling and the name
    // stays as asked.
    EXPECT_EQ(pathForReading("FONTS\\nothing"), "FONTS/nothing");
}

TEST(Files, WritingANameInAnotherCaseWritesThatFile) {
    TempDir t;
    fs::create_directories(t / "Out");
    mqltest::writeFile(t / "FIGURE.TXT", "old");
    fs::current_path(t.path);
    ASSERT_TRUE(writeWholeFile("figure.txt", "new"));
    EXPECT_EQ(mqltest::readFile(t / "FIGURE.TXT"), "new");
    // Without this check, a second file beside FIGURE.TXT could go unnoticed.
    EXPECT_FALSE(mqltest::exists(t / "figure.txt"));

    // A new file in a directory found without regard to case keeps its own spelling.
    ASSERT_TRUE(writeWholeFile("out\\New.Txt", "a"));
    ASSERT_TRUE(appendToFile("OUT/new.txt", "b"));
    // Reading "ab" shows that the append went to New.Txt and did not start a new.txt beside it.
    EXPECT_EQ(mqltest::readFile(t / "Out/New.Txt"), "ab");
    EXPECT_EQ(pathForWriting("missing/x.txt"), "missing/x.txt");
    // Writing does not create the missing parent directory.
    EXPECT_FALSE(writeWholeFile("missing/x.txt", "a"));
    EXPECT_EQ(readWholeFile("OUT/NEW.TXT").value_or("?"), "ab");
    // A directory gives no content, just like an absent file.
    EXPECT_FALSE(readWholeFile("out").has_value());
    EXPECT_FALSE(readWholeFile("absent").has_value());
}

TEST(Files, ListingIsOfRegularFilesSortedWithoutCase) {
    TempDir t;
    for (const char* n : {"banner.flf", "Big.flf", "standard.FLF", "a.tlf", "notes.txt"})
        mqltest::writeFile(t / n, "x");
    // A directory is left out even when its name matches. A link is judged by its target: link.flf
    // leads to a regular file and is listed, dangling.flf leads nowhere and is not.
    fs::create_directory(t / "dir.flf");
    fs::create_symlink(t / "banner.flf", t / "link.flf");
    fs::create_symlink(t / "gone", t / "dangling.flf");
    auto got = listFiles(t.path, "*.FLF", true);
    // Ignoring case puts "banner" before "Big"; plain byte order would put the capital first.
    std::vector<std::string> want{"banner.flf", "Big.flf", "link.flf", "standard.FLF"};
    EXPECT_EQ(got, want);
    // Without sorting, the order is up to the directory, so only the number of names is compared.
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
    // The expected path is made canonical because the temporary directory may itself be reached
    // through a link.
    EXPECT_EQ(currentDirectory(), fs::canonical(t / "Work/Fonts").string());
    EXPECT_FALSE(changeDirectory("nowhere"));
    EXPECT_TRUE(isDirectory(".."));
    EXPECT_FALSE(isRegularFile(".."));
}

TEST(Files, NulIsTheNullDevice) {
    for (const char* n : {"NUL", "nul", "NUL:", "nul:", "Nul"})
        EXPECT_TRUE(isNulDevice(n)) << n;
    // One trailing colon is accepted, but not two, and an extension makes it an ordinary name.
    for (const char* n : {"", "NULL", "nul.txt", "NUL::", "/dev/null"})
        EXPECT_FALSE(isNulDevice(n)) << n;
}

// Both links lead to keep, one from inside the tree and one given as the argument itself. The file
// precious must outlive both removals, which take away the link and not what it points to.
TEST(Files, TreeRemovalNeverFollowsALink) {
    TempDir t;
    fs::create_directories(t / "tree/sub");
    fs::create_directories(t / "keep");
    mqltest::writeFile(t / "keep/precious", "x");
    mqltest::writeFile(t / "tree/sub/f", "x");
    fs::create_directory_symlink(t / "keep", t / "tree/link");
    fs::create_directory_symlink(t / "keep", t / "toplink");

    EXPECT_TRUE(removeTree(t / "toplink"));
    EXPECT_FALSE(mqltest::exists(t / "toplink"));
    EXPECT_TRUE(mqltest::exists(t / "keep/precious"));

    // The argument is also looked up without regard to case: "TREE" removes tree.
    EXPECT_TRUE(removeTree(t / "TREE"));
    EXPECT_FALSE(mqltest::exists(t / "tree"));
    EXPECT_TRUE(mqltest::exists(t / "keep/precious"));
    // Nothing is left to remove, and that is reported as false.
    EXPECT_FALSE(removeTree(t / "tree"));
}

// Success means a real directory with mode 0700, either new or already there in that state.
// Otherwise the call refuses and does not repair what it found.
TEST(Files, PrivateDirectoryOnlyWhenRealAndOwn) {
    TempDir t;
    EXPECT_TRUE(makePrivateDirectory(t / "ws"));
    struct stat st {};
    ASSERT_EQ(lstat((t / "ws").c_str(), &st), 0);
    // The mask 07777 also covers the set-id and sticky bits, so none of them may be set.
    EXPECT_EQ(st.st_mode & 07777, 0700u);

    EXPECT_TRUE(makePrivateDirectory(t / "ws")); // reused
    chmod((t / "ws").c_str(), 0755);
    EXPECT_FALSE(makePrivateDirectory(t / "ws")); // not made by us: left as it is
    // The mode is read again to show that the refusal did not tighten 0755 back to 0700.
    ASSERT_EQ(lstat((t / "ws").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0755u);

    fs::create_directory_symlink(t / "ws", t / "link");
    EXPECT_FALSE(makePrivateDirectory(t / "link"));
    mqltest::writeFile(t / "file", "x");
    EXPECT_FALSE(makePrivateDirectory(t / "file"));
    // A missing parent is a failure too; only the last directory would be made.
    EXPECT_FALSE(makePrivateDirectory(t / "no/such"));
}
