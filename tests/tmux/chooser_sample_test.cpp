// The font chooser with the sample on: the user's text in the highlighted
// font, its facts, the notice and the filters, in a real terminal.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "support/figlet_output.hpp"
#include "support/zip_font.hpp"
#include "tmux/tmux_session.hpp"

namespace {

namespace fs = std::filesystem;
using mqltest::TmuxSession;

// Blank lines are kept, so element n - 1 is screen row n. A newline at the very end adds no empty
// line: eight lines of FIGlet output give eight elements.
std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> out;
    std::stringstream ss(text);
    for (std::string line; std::getline(ss, line);)
        out.push_back(line);
    return out;
}

// Drops padding and the carriage return that getline leaves on CR LF text, so rows from the screen
// and from a file compare by what can be seen.
std::string trimRight(std::string t) {
    while (!t.empty() && (t.back() == ' ' || t.back() == '\r'))
        t.pop_back();
    return t;
}

// The size is tested first: with a tail longer than the text the subtraction would wrap round and
// compare would throw.
bool endsWith(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() &&
           text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// The ready-to-run directory on the settings it ships with (the sample on,
// .tlf fonts listed, text sent to FIGlet in UTF-8), Debian's fonts.
struct SampleHome {
    mqltest::RunDirCopy copy;
    // FIGlet itself, or a script that holds every drawing until the file "go" is there.
    explicit SampleHome(bool held = false) {
        if (!held) return;
        const std::string figlet = copy / "heldfiglet";
        // The version query at start-up goes through.
        mqltest::writeFile(figlet, "#!/bin/sh\ncase \"$1\" in -I*) exec figlet \"$@\";; esac\n"
                                   "while [ ! -e '" +
                                       copy / "go" +
                                       "' ]; do sleep 0.01; done\nexec figlet \"$@\"\n");
        fs::permissions(figlet, fs::perms::owner_all);
        copy.addSettings("figlet=" + figlet + "\n");
    }
    // The fonts the catalogue lists, by file name, in its order: a .tlf only
    // where no .flf has its name.
    std::vector<std::string> fontFiles() const {
        std::vector<std::string> files;
        for (const auto& e : fs::directory_iterator("/usr/share/figlet")) {
            const auto& p = e.path();
            if (p.extension() == ".flf" ||
                (p.extension() == ".tlf" && !fs::exists(fs::path(p).replace_extension(".flf"))))
                files.push_back(p.filename().string());
        }
        std::sort(files.begin(), files.end());
        return files;
    }
    std::string fontCount() const { return std::to_string(fontFiles().size()); }
    // Places in the list from one font to another (both named as on disk).
    long stepsBetween(const std::string& from, const std::string& to) const {
        const auto files = fontFiles();
        return std::find(files.begin(), files.end(), to) -
               std::find(files.begin(), files.end(), from);
    }
};

struct Program {
    // Must stand before tmux: members are built in this order and the session needs the directory,
    // program and environment from here. They go in reverse, so the session ends before its home
    // does.
    SampleHome home;
    TmuxSession tmux{home.copy.path(), {home.copy.program()}, home.copy.env()};
    explicit Program(bool held = false) : home(held) {}
    // Rows count from 1, and one outside the screen gives an empty text. Each call captures the
    // screen anew, so two calls may see different moments.
    std::string row(int n) const {
        auto r = splitLines(tmux.capture());
        return n >= 1 && n <= static_cast<int>(r.size()) ? trimRight(r[n - 1]) : "";
    }
    // Asks again for up to 20 seconds, as the screen changes some time after a key is sent.
    bool rowEnds(int n, const std::string& tail) const {
        return tmux.waitUntil([&] { return endsWith(row(n), tail); }, std::chrono::seconds(20));
    }
    // The font on the list's first row.
    std::string highlighted() const {
        // The name starts in column 8 and ends at the next blank. substr throws on a row of fewer
        // than 7 characters, so the list must be on the screen before this is called.
        std::string r = row(1).substr(7);
        return r.substr(0, r.find(' '));
    }
    // Waits for the prompt before typing and for the text in row 4 afterwards, so the next key
    // finds the program ready. A failed ASSERT leaves just this helper; the test goes on.
    void typeText(const std::string& utf8) const {
        tmux.sendKeys({"M-t"});
        ASSERT_TRUE(tmux.waitFor("Type text and press ENTER."));
        tmux.sendBytes(utf8);
        tmux.sendKeys({"Enter"});
        ASSERT_TRUE(tmux.waitUntil([&] { return row(4) == utf8; }, std::chrono::seconds(10)))
            << tmux.capture();
    }
};

// A macro because GTEST_SKIP and ASSERT_TRUE return from the function they stand in, which has to
// be the test itself. It also declares p there, and waits for the welcome line so that no key is
// sent during start-up.
#define START_PROGRAM(p, ...)                                                                      \
    if (!mqltest::haveTmux()) GTEST_SKIP() << "tmux is not available";                             \
    Program p{__VA_ARGS__};                                                                        \
    ASSERT_TRUE(p.tmux.started);                                                                   \
    ASSERT_TRUE(p.tmux.waitFor("Welcome to Marqueelab!")) << p.tmux.capture()

const std::string kRule = "\u2500";
const std::string kKeys = "Tab filter   F3 duplicates   F2 sample   Enter use   Esc cancel";

TEST(ChooserSample, ShowsTheTextInTheHighlightedFontWithItsFacts) {
    START_PROGRAM(p);
    p.typeText("Se\u00f1or K\u00f6ln");
    p.tmux.sendKeys({"M-f"});
    ASSERT_TRUE(p.rowEnds(24, kKeys)) << p.tmux.capture();
    p.tmux.sendKeys({"b"});
    ASSERT_TRUE(p.rowEnds(11, "\u2193 " + kRule + " banner: 8 rows, 60 columns, fits 80 " + kRule))
        << p.tmux.capture();
    const auto banner = splitLines(mqltest::figletOutput(
        {"-C", "/usr/share/figlet/utf8.flc", "-w", "80", "-f", "/usr/share/figlet/banner"},
        "Se\u00f1or K\u00f6ln\n"));
    ASSERT_EQ(banner.size(), 8u);
    for (int r = 0; r < 8; ++r)
        EXPECT_EQ(p.row(12 + r), trimRight(banner[static_cast<size_t>(r)])) << "row " << 12 + r;
    for (int r = 20; r <= 22; ++r)
        EXPECT_EQ(p.row(r), "") << "row " << r;
    // The line break FIGlet is sent is no character of the text.
    EXPECT_EQ(p.row(23).rfind("Not in this font: \u00f1 ", 0), 0u) << p.row(23);
    const std::string all = "Showing: all fonts (" + p.home.fontCount() + ")";
    EXPECT_TRUE(endsWith(p.row(23), all)) << p.row(23);

    p.tmux.sendKeys({"Down"});
    ASSERT_TRUE(p.rowEnds(11, " big: 8 rows, 51 columns, fits 80 " + kRule)) << p.tmux.capture();
    EXPECT_EQ(p.row(23).find("Not in this font"), std::string::npos) << p.row(23);

    // F2: the main screen below the list is back; the keys stay.
    p.tmux.sendKeys({"F2"});
    ASSERT_TRUE(p.tmux.waitUntil([&] { return p.row(11).find(" big:") == std::string::npos; },
                                 std::chrono::seconds(10)))
        << p.tmux.capture();
    EXPECT_EQ(p.row(12), "");
    EXPECT_TRUE(endsWith(p.row(24), kKeys));
    p.tmux.sendKeys({"Escape"});
    EXPECT_TRUE(p.tmux.waitFor("Font selection cancelled")) << p.tmux.capture();
}

TEST(ChooserSample, AFilteredChoiceIsTheCatalogueFontAltGDraws) {
    START_PROGRAM(p);
    p.typeText("Hello, World");
    p.tmux.sendKeys({"M-f"});
    ASSERT_TRUE(p.rowEnds(24, kKeys)) << p.tmux.capture();
    // Standard draws every character: no notice.
    ASSERT_TRUE(p.rowEnds(11, " standard: 6 rows, 53 columns, fits 80 " + kRule))
        << p.tmux.capture();
    EXPECT_EQ(p.row(23).find("Not in this font"), std::string::npos) << p.row(23);
    p.tmux.sendKeys({"b"});
    for (long i = p.home.stepsBetween("banner.flf", "block.flf"); i > 0; --i)
        p.tmux.sendKeys({"Down"});
    ASSERT_TRUE(p.rowEnds(11, " block: 16 rows, 50 columns, wraps at 80 " + kRule))
        << p.tmux.capture();
    // Every character, then fits: block goes, the highlight to the next that fits.
    // Every font draws every character of it.
    p.tmux.sendKeys({"Tab"});
    ASSERT_TRUE(p.rowEnds(23, "Showing: every character (" + p.home.fontCount() + ")"))
        << p.tmux.capture();
    p.tmux.sendKeys({"Tab"});
    ASSERT_TRUE(
        p.tmux.waitUntil([&] { return p.row(23).find("Showing: fits 80 (") != std::string::npos; },
                         std::chrono::seconds(30)))
        << p.tmux.capture();
    ASSERT_TRUE(
        p.tmux.waitUntil([&] { return p.row(11).find(" columns, fits 80 ") != std::string::npos; },
                         std::chrono::seconds(20)))
        << p.tmux.capture();
    const std::string font = p.highlighted();
    EXPECT_GT(font, std::string("block"));
    std::vector<std::string> sample;
    for (int r = 12; r <= 22; ++r)
        sample.push_back(p.row(r));

    p.tmux.sendKeys({"Enter"});
    ASSERT_TRUE(p.tmux.waitFor("Font:  " + font + ", ")) << p.tmux.capture();
    p.tmux.sendKeys({"M-g"});
    ASSERT_TRUE(p.tmux.waitFor("FIGure saved as FIGURE.TXT", std::chrono::seconds(20)))
        << p.tmux.capture();
    auto figure = splitLines(mqltest::readFile(p.home.copy / "FIGURE.TXT"));
    figure.resize(11);
    for (size_t r = 0; r < 11; ++r)
        EXPECT_EQ(sample[r], trimRight(figure[r].substr(0, 80))) << "row " << 12 + r;
}

// FIGlet held: the list still moves, Escape ends the width check and leaves
// the chooser open with the filter it showed; the sample comes once FIGlet does.
TEST(ChooserSample, ASlowFigletNeverHoldsTheListAndEscapeEndsOnlyTheCheck) {
    START_PROGRAM(p, true);
    p.typeText("Hi");
    p.tmux.sendKeys({"M-f"});
    ASSERT_TRUE(p.rowEnds(11, " standard: drawing... " + kRule)) << p.tmux.capture();
    p.tmux.sendKeys({"b", "Down"});
    ASSERT_TRUE(p.rowEnds(11, " big: drawing... " + kRule)) << p.tmux.capture();
    const std::string count = p.home.fontCount();
    p.tmux.sendKeys({"Tab"});
    ASSERT_TRUE(p.rowEnds(23, "Showing: every character (" + count + ")")) << p.tmux.capture();
    p.tmux.sendKeys({"Tab"});
    ASSERT_TRUE(p.rowEnds(24, "Checking widths: 0 of " + count)) << p.tmux.capture();
    p.tmux.sendKeys({"Escape"});
    ASSERT_TRUE(p.rowEnds(24, kKeys)) << p.tmux.capture();
    EXPECT_TRUE(endsWith(p.row(23), "Showing: every character (" + count + ")")) << p.row(23);
    EXPECT_EQ(p.highlighted(), "big");

    mqltest::writeFile(p.home.copy / "go", "");
    ASSERT_TRUE(p.rowEnds(11, " big: 8 rows, 10 columns, fits 80 " + kRule)) << p.tmux.capture();
    p.tmux.sendKeys({"Tab"});
    ASSERT_TRUE(
        p.tmux.waitUntil([&] { return p.row(23).find("Showing: fits 80 (") != std::string::npos; },
                         std::chrono::seconds(30)))
        << p.tmux.capture();
    p.tmux.sendKeys({"Escape"});
    EXPECT_TRUE(p.tmux.waitFor("Font selection cancelled")) << p.tmux.capture();
}

} // namespace

// Tab reads every font; Escape while it reads ends the reading there and
// keeps the filter as it was, the chooser still open.
TEST(ChooserReading, EscapeEndsTheReadingOfEveryFont) {
    if (!mqltest::haveTmux()) GTEST_SKIP() << "tmux is not installed";
    mqltest::RunDirCopy dir;
    // Fonts that take a while each: zipped members of 4 MiB, declared as such.
    fs::remove(dir / "fonts");
    fs::create_directory(dir / "fonts");
    fs::copy_file("/usr/share/figlet/standard.flf", dir / "fonts/standard.flf");
    const std::string slow = mqltest::zippedFont(std::string(4u << 20, ' '), 4u << 20);
    constexpr int kSlow = 400;
    for (int i = 0; i < kSlow; ++i)
        mqltest::writeFile(dir / ("fonts/slow" + std::to_string(1000 + i) + ".flf"), slow);
    const std::string all = "Showing: all fonts (" + std::to_string(kSlow + 1) + ")";
    TmuxSession t(dir.path(), {dir.program()}, dir.env());
    ASSERT_TRUE(t.started && t.waitFor("Welcome to Marqueelab!", std::chrono::seconds(30)))
        << t.capture();
    t.sendKeys({"M-f"});
    ASSERT_TRUE(t.waitFor("Tab filter")) << t.capture();
    t.sendKeys({"Tab"});
    ASSERT_TRUE(t.waitFor("Reading fonts: ")) << t.capture();
    t.sendKeys({"Escape"});
    ASSERT_TRUE(t.waitFor("Tab filter")) << t.capture();
    EXPECT_NE(t.capture().find(all), std::string::npos) << t.capture();
    EXPECT_EQ(t.capture().find("Font selection cancelled"), std::string::npos) << t.capture();
    t.sendKeys({"Escape"});
    ASSERT_TRUE(t.waitFor("Font selection cancelled")) << t.capture();
    t.sendKeys({"Escape"});
    ASSERT_TRUE(t.waitForExit()) << t.capture();
}
