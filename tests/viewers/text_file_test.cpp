// The shared file-to-lines reader.
#include <gtest/gtest.h>

#include "support/test_env.hpp"
#include "viewers/text_file.hpp"

namespace {

TEST(TextLines, SplitsOnLineFeedsAndKeepsCarriageReturns) {
    struct Case {
        std::string content;
        int count;
        std::vector<std::string> lines;
    };
    const std::string longLine(1000, 'z'); // spans several 150-byte chunks
    const std::vector<Case> cases = {
        {"a\nb\n", 2, {"a", "b"}},
        {"a\r\nb\r\n", 2, {"a\r", "b\r"}},
        {"a\nb", 1, {"a", "b"}}, // a last line without LF is held but not counted
        {"", 0, {}},
        {"\n\nx\n", 3, {"", "", "x"}},
        {longLine + "\nend\n", 2, {longLine, "end"}},
        // Bytes as they are, UTF-8 or not: the screen decides how they show.
        {"\xE2\x96\x84\xE2\x96\x88 \xE2\x94\x8F\r\n\xE9t\xE9\n",
         2,
         {"\xE2\x96\x84\xE2\x96\x88 \xE2\x94\x8F\r", "\xE9t\xE9"}},
    };
    mqltest::TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.content.substr(0, 20));
        mqltest::writeFile(dir / "f.txt", c.content);
        mql::TextLines t;
        t.lines.assign(8, "stale");
        t.cut = true;
        ASSERT_TRUE(mql::readTextLines(dir / "f.txt", t));
        EXPECT_EQ(t.lineCount, c.count);
        EXPECT_EQ(t.lines, c.lines);
        EXPECT_FALSE(t.cut);
    }
}

// At most the limit (400 unless told), and it is known when the file goes on.
TEST(TextLines, AtMostTheLimitAndWhetherThereWasMore) {
    struct Case {
        int lines;        // in the file, each with its line feed
        std::string tail; // after the last line feed
        int limit;        // 0: not given
        int held;
        bool cut;
    };
    const std::vector<Case> cases = {
        {450, "", 0, 400, true},
        {400, "", 0, 400, false},
        {400, "x", 0, 400, true},
        {399, "x", 0, 399, false},
        {450, "", 500, 450, false},
        {450, "", 10, 10, true},
        {100000, "", 100000, 100000, false},
    };
    mqltest::TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.lines) + c.tail + " limit " + std::to_string(c.limit));
        std::string content;
        for (int i = 1; i <= c.lines; ++i)
            content += "line " + std::to_string(i) + "\n";
        mqltest::writeFile(dir / "f.txt", content + c.tail);
        mql::TextLines t;
        ASSERT_TRUE(c.limit ? mql::readTextLines(dir / "f.txt", t, c.limit)
                            : mql::readTextLines(dir / "f.txt", t));
        EXPECT_EQ(t.lineCount, c.held);
        EXPECT_EQ(t.lines[static_cast<size_t>(c.held) - 1], "line " + std::to_string(c.held));
        // What follows the last line feed is held unless the limit came first.
        const bool tailHeld = !c.tail.empty() && c.held < (c.limit ? c.limit : 400);
        ASSERT_EQ(t.lines.size(), static_cast<size_t>(c.held) + (tailHeld ? 1 : 0));
        if (tailHeld) {
            EXPECT_EQ(t.lines.back(), c.tail);
        }
        EXPECT_EQ(t.cut, c.cut);
        EXPECT_EQ(mql::cutNotice(t, "PREV.TXT"),
                  c.cut ? "Showing the first " + std::to_string(c.held) + " lines of PREV.TXT"
                        : "");
    }
}

TEST(TextLines, HugeFileWithoutLineFeedsIsCutShort) {
    mqltest::TempDir dir;
    mqltest::writeFile(dir / "f.txt", std::string(8 << 20, 'x'));
    mql::TextLines t;
    ASSERT_TRUE(mql::readTextLines(dir / "f.txt", t));
    EXPECT_EQ(t.lineCount, 0);
    EXPECT_GE(t.lines[0].size(), 1u << 20);
    EXPECT_LT(t.lines[0].size(), 2u << 20);
    EXPECT_TRUE(t.cut);
}

TEST(TextLines, NamesIgnoreCaseAndMissingFilesFail) {
    mqltest::TempDir dir;
    mqltest::writeFile(dir / "FIGURE.TXT", "x\n");
    mql::TextLines t;
    EXPECT_TRUE(mql::readTextLines(dir / "figure.txt", t));
    EXPECT_EQ(t.lines[0], "x");
    EXPECT_FALSE(mql::readTextLines(dir / "nothing.txt", t));
    EXPECT_FALSE(mql::readTextLines(dir.path, t)); // a directory
}

} // namespace
