// What goes to FIGlet with utf8 on and off: the command line, the bytes of
// typed text and of text files, and the notice of missing characters.
#include <gtest/gtest.h>

#include "figure/figlet_run.hpp"
#include "figure/figure_commands.hpp"
#include "fonts/figlet_options.hpp"
#include "pc/keyboard.hpp"
#include "startup/figlet_check.hpp"
#include "support/figlet_output.hpp"
#include "support/headless.hpp"
#include "support/test_env.hpp"

namespace {

using mqltest::readFile;
using mqltest::writeFile;

constexpr const char* kControl = "/usr/share/figlet/utf8.flc";
constexpr const char* kSaved = "FIGure saved as FIGURE.TXT in current directory.";
constexpr const char* kFileSaved = "FIGure saved as FILEFIG.TXT in current directory.";

struct UnicodeTest : ::testing::Test {
    mqltest::Home home;
    mql::AppState s = mqltest::startedState(home);
    void SetUp() override {
        mql::pc::installHeadless();
        s.statusMessage.clear();
        s.autoFileView = false;
    }
};

// A FIGlet that writes its arguments, one a line, then the text it was sent.
constexpr const char* kEchoFiglet =
    "for a in \"$@\"; do printf '%s\\n' \"$a\"; done; echo ---; cat";

TEST_F(UnicodeTest, WhatIsSentAndWhatIsMissing) {
    struct Case {
        const char* what;
        bool utf8;
        bool typed;       // the text line, else a text file for Alt+U
        std::string text; // code page 437 typed, the file's bytes otherwise
        std::string sent; // what FIGlet reads
        std::string notice;
    };
    const std::vector<Case> cases = {
        // Off: ISO 8859-1 as ever, '?' for what it lacks, bytes of a file as they are.
        {"typed, off", false, true, "caf\u00E9 \u03B1\u03A3", "caf\xE9 ??\n", "\u03B1\u03A3"},
        // Read as ISO 8859-1, the second byte of ß is a C1 control FIGlet has no glyph for.
        {"UTF-8 file, off", false, false,
         "Gr\xC3\xBC\xC3\x9F"
         "e\n",
         "Gr\xC3\xBC\xC3\x9F"
         "e\n",
         "?"},
        // On: every screen character as its Unicode character.
        {"typed, on", true, true, "caf\u00E9 \u03B1\u03A3", "caf\xC3\xA9 \xCE\xB1\xCE\xA3\n",
         "\u03B1\u03A3"},
        {"UTF-8 file, on", true, false,
         "Gr\xC3\xBC\xC3\x9F"
         "e\r\n",
         "Gr\xC3\xBC\xC3\x9F"
         "e\n",
         ""},
        {"Latin-1 file, on", true, false,
         "Gr\xFC\xDF"
         "e\n",
         "Gr\xC3\xBC\xC3\x9F"
         "e\n",
         ""},
        {"Cyrillic file, on", true, false, "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82\n",
         "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82\n",
         "<U+041F> <U+0440> <U+0438> <U+0432> <U+0435> <U+0442>"},
    };
    s.figletProgram = mqltest::fakeProgram(home.path, "echofig", kEchoFiglet);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        s.utf8ControlFile = c.utf8 ? kControl : "";
        s.statusMessage.clear();
        std::string output;
        if (c.typed) {
            s.textLines = {c.text, "", "", ""};
            mql::ProcessFigure(s);
            output = readFile(home / "FIGURE.TXT");
            EXPECT_EQ(s.statusMessage.first, kSaved);
        } else {
            writeFile(home / "text.txt", c.text);
            mql::pc::scriptText("text.txt");
            mql::pc::scriptKey(mql::pc::keys::Enter);
            s.textFileName.clear();
            mql::FigureFromFile(s);
            output = readFile(home / "FILEFIG.TXT");
            EXPECT_EQ(s.statusMessage.first, kFileSaved);
        }
        const std::string args = c.utf8 ? std::string("-C\n") + kControl + "\n" : "";
        EXPECT_EQ(output, args + "-w\n80\n-f\nfonts/standard\n---\n" + c.sent);
        const std::string notice = c.notice.empty() ? "" : "Not in this font: " + c.notice;
        EXPECT_EQ(s.statusMessage.second, notice);
    }
}

// Alt+U on "Grüße" in UTF-8 or in ISO 8859-1: the same FIGure, as FIGlet
// draws it from UTF-8 with utf8.flc.
TEST_F(UnicodeTest, BothEncodingsOfAFileRenderAlike) {
    s.utf8ControlFile = kControl;
    const std::string expected = mqltest::figletOutput(
        {"-C", kControl, "-w", "80", "-f", "fonts/standard"}, "Gr\xC3\xBC\xC3\x9F"
                                                              "e\n");
    for (const std::string& bytes : {std::string("Gr\xC3\xBC\xC3\x9F"
                                                 "e\n"),
                                     std::string("Gr\xFC\xDF"
                                                 "e\n")}) {
        writeFile(home / "gruss.txt", bytes);
        mql::pc::scriptText("gruss.txt");
        mql::pc::scriptKey(mql::pc::keys::Enter);
        s.textFileName.clear();
        s.statusMessage.clear();
        mql::FigureFromFile(s);
        EXPECT_EQ(readFile(home / "FILEFIG.TXT"), expected);
        EXPECT_EQ(s.statusMessage, kFileSaved);
    }
    // Typed: the screen's ü and ß.
    s.textLines = {"Gr\u00FC\u00DF"
                   "e",
                   "", "", ""};
    s.statusMessage.clear();
    mql::ProcessFigure(s);
    EXPECT_EQ(readFile(home / "FIGURE.TXT"), expected);
    EXPECT_EQ(s.statusMessage, kSaved);
}

TEST_F(UnicodeTest, TheControlFileIsFoundWhereFigletKeepsItsFonts) {
    EXPECT_TRUE(mql::FindUtf8ControlFile(s, true));
    EXPECT_EQ(s.utf8ControlFile, kControl);
    EXPECT_TRUE(mql::FindUtf8ControlFile(s, false));
    EXPECT_EQ(s.utf8ControlFile, "");
    // A FIGlet whose directory has no utf8.flc: the switch acts as no.
    s.figletProgram = mqltest::fakeProgram(home.path, "oldfig", "echo " + home.path);
    EXPECT_FALSE(mql::FindUtf8ControlFile(s, true));
    EXPECT_EQ(s.utf8ControlFile, "");
    // A relative answer counts from the start directory.
    std::filesystem::create_directory(home / "share");
    mqltest::writeFile(home / "share/utf8.flc", "flc2a\nu\n");
    s.figletProgram = mqltest::fakeProgram(home.path, "relfig", "echo share");
    EXPECT_TRUE(mql::FindUtf8ControlFile(s, true));
    EXPECT_EQ(s.utf8ControlFile, home.path + "/share/utf8.flc");
}

TEST(FigletText, EncodingsOfText) {
    mql::AppState s;
    // Typed text is UTF-8; without utf8.flc it goes by way of the code page.
    EXPECT_EQ(mql::FigletText(s, "\u00E9\u03B1\u263A"), "\xE9?\x01");
    s.utf8ControlFile = kControl;
    EXPECT_EQ(mql::FigletText(s, "\u00E9\u03B1\u263A\u0416"), "\u00E9\u03B1\u263A\u0416");
    EXPECT_EQ(mql::Utf8FileText("a\xC3\xA9"), "a\xC3\xA9");
    EXPECT_EQ(mql::Utf8FileText("a\xE9"), "a\xC3\xA9");
    // Overlong forms and surrogates are not UTF-8.
    EXPECT_EQ(mql::Utf8FileText("\xC0\xAF"), "\xC3\x80\xC2\xAF");
    EXPECT_EQ(mql::Utf8FileText("\xED\xA0\x80"), "\xC3\xAD\xC2\xA0\xC2\x80");
}

} // namespace
