// Unicode text and TOIlet fonts in a real UTF-8 terminal, with the
// ready-to-run settings: typed text kept, every FIGure shown as FIGlet wrote
// it, fonts by their real names.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/figlet_output.hpp"
#include "tmux/tmux_session.hpp"

namespace {

using mqltest::TmuxSession;

// The first `columns` characters of a line of one-column characters.
std::string firstColumns(const std::string& line, size_t columns) {
    size_t at = 0;
    // Each outer pass counts one character: the inner loop takes its first byte, then any UTF-8
    // continuation bytes (10xxxxxx) after it. The three bytes of an ellipsis thus count as one
    // column and are never split. A line shorter than `columns` comes back whole.
    for (size_t n = 0; at < line.size() && n < columns; ++n)
        do
            ++at;
        while (at < line.size() && (static_cast<unsigned char>(line[at]) & 0xC0) == 0x80);
    return line.substr(0, at);
}

// Members are built in the order they are declared, and `tmux` is started from the path, program
// and environment of `copy`, so `copy` must stay first. Destruction runs the other way round,
// ending the session before its directory goes.
struct Program {
    mqltest::RunDirCopy copy;
    TmuxSession tmux{copy.path(), {copy.program()}, withLocale(copy.env())};
    static std::vector<std::string> withLocale(std::vector<std::string> env) {
        env.push_back("LANG=C.UTF-8");
        return env;
    }
    std::vector<std::string> rows() const { return mqltest::splitLines(tmux.capture()); }
    // Rows count from 1, as in the screen layout. Each call captures the screen afresh, and a row
    // outside the capture gives an empty string instead of an index past the end.
    std::string row(int n) const {
        auto r = rows();
        return n >= 1 && n <= static_cast<int>(r.size()) ? r[static_cast<size_t>(n - 1)] : "";
    }
    // The field may hold earlier text, so Home and twenty Deletes empty it before typing. The
    // waits matter: keys sent before the prompt appears could go elsewhere. A failed ASSERT here
    // leaves this helper, not the calling test.
    void typeText(const std::string& text) const {
        tmux.sendKeys({"M-t"});
        ASSERT_TRUE(tmux.waitFor("Type text and press ENTER."));
        tmux.sendKeys({"Home"});
        for (int i = 0; i < 20; ++i)
            tmux.sendKeys({"DC"});
        tmux.sendText(text);
        tmux.sendKeys({"Enter"});
        ASSERT_TRUE(tmux.inputTaken());
    }
    // Alt+F, the letter, then down the list until `name` heads it; Enter uses it.
    void chooseFont(const std::string& name, bool use = true) const {
        tmux.sendKeys({"M-f"});
        ASSERT_TRUE(tmux.waitFor("Tab filter"));
        tmux.sendKeys({name.substr(0, 1)});
        ASSERT_TRUE(tmux.inputTaken());
        // The top row is tested before each Down, so a font the letter already brought to the top
        // needs no further key. Each step allows 300 ms for the redraw, and forty steps bound the
        // search.
        for (int i = 0; i < 40; ++i) {
            if (tmux.waitUntil(
                    [&] {
                        // The name starts after seven bytes of row 1. The first test matches a
                        // name filling all 11 remaining columns, where no blank need follow; the
                        // second matches a shorter one, such as "mono12", with a blank on both
                        // sides.
                        return firstColumns(row(1), 18).substr(7) == name ||
                               row(1).find(" " + name + " ") == 6;
                    },
                    std::chrono::milliseconds(300)))
                break;
            tmux.sendKeys({"Down"});
            ASSERT_TRUE(tmux.inputTaken());
        }
        if (use) tmux.sendKeys({"Enter"});
    }
    // The saved message is the sign that FIGURE.TXT is written, so this must come before figure()
    // or any direct read of the file.
    void render() const {
        tmux.sendKeys({"M-g"});
        ASSERT_TRUE(tmux.waitFor("FIGure saved as FIGURE.TXT")) << tmux.capture();
    }
    std::vector<std::string> figure() const {
        return mqltest::splitLines(mqltest::readFile(copy / "FIGURE.TXT"));
    }
    // Rows 9 to 22 of the main screen hold the FIGure's first rows.
    void expectFigureWindowShowsTheFile() const {
        const auto f = figure();
        const auto screen = rows();
        // The loop reads up to screen[21], which is row 22, so a shorter capture has to stop here.
        ASSERT_GE(screen.size(), 22u);
        for (size_t i = 0; i < 14; ++i) {
            // The window shows 80 columns, so longer lines are cut by characters, not bytes. Rows
            // past the end of the FIGure must be blank, which catches remains of an earlier,
            // taller one.
            const std::string want = i < f.size() ? mqltest::rtrim(firstColumns(f[i], 80)) : "";
            EXPECT_EQ(mqltest::rtrim(screen[8 + i]), want) << "row " << 9 + i;
        }
    }
};

struct UnicodeFlows : ::testing::Test {
    void SetUp() override {
        if (!mqltest::haveTmux()) GTEST_SKIP() << "tmux is not installed";
    }
};

} // namespace

TEST_F(UnicodeFlows, CyrillicAndWideTextKeptAndDrawn) {
    Program p;
    ASSERT_TRUE(p.tmux.waitFor("Welcome to Marqueelab!")) << p.tmux.capture();
    p.typeText("\u041F\u0440\u0438\u0432\u0435\u0442 \u2713");
    EXPECT_EQ(mqltest::rtrim(p.row(4)), "\u041F\u0440\u0438\u0432\u0435\u0442 \u2713");
    p.chooseFont("mono12");
    p.render();
    // FIGlet itself draws the reference from the same text and font, with a control file for UTF-8
    // input, and the saved file must equal it byte for byte.
    const std::string expected = mqltest::figletOutput(
        {"-C", "/usr/share/figlet/utf8.flc", "-w", "80", "-f", "/usr/share/figlet/mono12"},
        "\u041F\u0440\u0438\u0432\u0435\u0442 \u2713\n");
    EXPECT_EQ(mqltest::readFile(p.copy / "FIGURE.TXT"), expected);
    p.expectFigureWindowShowsTheFile();
    EXPECT_EQ(mqltest::rtrim(p.row(24)), "Not in this font: \u2713") << p.tmux.capture();

    // Wide characters take two columns; Left steps over one whole.
    p.tmux.sendKeys({"M-t"});
    ASSERT_TRUE(p.tmux.waitFor("Type text and press ENTER."));
    p.tmux.sendKeys({"Home"});
    // Ten Deletes are enough: the text typed before is eight characters long.
    for (int i = 0; i < 10; ++i)
        p.tmux.sendKeys({"DC"});
    p.tmux.sendText("\u65E5\u672C\u8A9E\u30C6\u30AD\u30B9\u30C8");
    p.tmux.sendKeys({"Left", "Left"});
    ASSERT_TRUE(p.tmux.inputTaken());
    // Seven wide characters fill columns 0 to 13 and leave the cursor at 14. Two Lefts of two
    // columns each bring it to 10; steps of a single column would stop at 12.
    EXPECT_TRUE(p.tmux.waitUntil([&] { return p.tmux.display("#{cursor_x}") == "10"; },
                                 std::chrono::seconds(5)));
    p.tmux.sendKeys({"Enter"});
    ASSERT_TRUE(p.tmux.inputTaken());
    EXPECT_EQ(mqltest::rtrim(p.row(4)), "\u65E5\u672C\u8A9E\u30C6\u30AD\u30B9\u30C8");
    p.chooseFont("standard");
    p.render();
    EXPECT_EQ(mqltest::rtrim(p.row(24)),
              "Not in this font: \u65E5\u672C\u8A9E\u30C6\u30AD\u30B9\u30C8");
}

TEST_F(UnicodeFlows, ToiletFiguresAndRealNamesEverywhere) {
    Program p;
    ASSERT_TRUE(p.tmux.waitFor("Welcome to Marqueelab!")) << p.tmux.capture();
    p.typeText("Hi");
    p.chooseFont("future");
    p.render();
    const auto f = p.figure();
    ASSERT_GE(f.size(), 3u);
    ASSERT_NE(f[1].find("\u2501"), std::string::npos) << f[1]; // a TOIlet font's box drawing
    p.expectFigureWindowShowsTheFile();
    // Neither the text nor the screen around it should hold a question mark, so one here means a
    // character was replaced on its way to the terminal.
    EXPECT_EQ(p.tmux.capture().find('?'), std::string::npos) << p.tmux.capture();

    // The full-screen viewer, from its second row.
    p.tmux.sendKeys({"M-2"});
    ASSERT_TRUE(p.tmux.waitFor("FIGure Viewer"));
    for (size_t i = 0; i < f.size() && i < 20; ++i)
        EXPECT_EQ(mqltest::rtrim(p.row(static_cast<int>(i) + 2)), mqltest::rtrim(f[i])) << i;
    p.tmux.sendKeys({"Escape"});
    ASSERT_TRUE(p.tmux.inputTaken());

    // The chooser's sample draws the same rows, and a long name shows whole
    // on the facts row, cut with an ellipsis in the list.
    p.chooseFont("future", false);
    ASSERT_TRUE(p.tmux.waitFor("\u2500 future: ")) << p.tmux.capture();
    for (size_t i = 0; i < f.size() && i < 10; ++i)
        EXPECT_EQ(mqltest::rtrim(p.row(static_cast<int>(i) + 12)), mqltest::rtrim(f[i])) << i;
    p.tmux.sendKeys({"Escape"});
    ASSERT_TRUE(p.tmux.inputTaken());
    // The search compares against the list as displayed, so it needs the shortened name; the facts
    // row then proves which font that is.
    p.chooseFont("bigascii\u2026", false);
    ASSERT_TRUE(p.tmux.waitFor("\u2500 bigascii12: ")) << p.tmux.capture();
    EXPECT_EQ(firstColumns(p.row(1), 18).substr(6), " bigascii\u2026  ");
    p.tmux.sendKeys({"Enter"});
    ASSERT_TRUE(p.tmux.waitFor("Font:  bigascii12, ")) << p.tmux.capture();

    // The preview's headings name the files.
    p.tmux.sendKeys({"M-q"});
    ASSERT_TRUE(p.tmux.waitFor("Preview File", std::chrono::seconds(60))) << p.tmux.capture();
    const std::string preview = mqltest::readFile(p.copy / "PREV.TXT");
    EXPECT_NE(preview.find("Font: bigascii12\n"), std::string::npos);
    EXPECT_NE(preview.find("Font: future\n"), std::string::npos);
    // "~1" is the mark of a shortened DOS file name, which must not show up in a heading.
    EXPECT_EQ(preview.find("~1"), std::string::npos);
}
