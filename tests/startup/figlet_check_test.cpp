/*
 * Checks how start-up asks the configured FIGlet for its version and what it prints when the
 * program answers oddly, cannot run or is not found. The tests write fake programs and an INI file
 * naming them into a temporary Home, run start-up on a headless console and search the printed
 * text. A bad answer only changes the version line and start-up goes on, whereas a missing program
 * ends the run early.
 */
#include <gtest/gtest.h>

#include "pc/screen.hpp"
#include "startup/startup.hpp"
#include "support/headless.hpp"
#include "support/test_env.hpp"

using namespace mql;
using mqltest::printed;

namespace {

std::string iniWithFiglet(const std::string& figlet) {
    return "fonts=fonts\nfiglet=" + figlet + "\ntexteditor=edit\n";
}

// Start-up as far as the command loop; answers what it printed.
std::string startUpTranscript() {
    // No key is scripted, so the run stops with ScriptExhausted at its first key request, after
    // the version has been printed.
    mql::pc::installHeadless();
    EXPECT_THROW(runMarqueelab(""), mql::pc::ScriptExhausted);
    return printed();
}

struct AnswerCase {
    const char* name;
    const char* script; // body of the fake FIGlet
    const char* versionLine;
};

void PrintTo(const AnswerCase& c, std::ostream* os) {
    *os << c.name;
}

class FigletAnswer : public ::testing::TestWithParam<AnswerCase> {};

} // namespace

TEST_P(FigletAnswer, ShownAsVersion) {
    mqltest::Home home;
    std::string fig = mqltest::fakeProgram(home.path, "fakefig", GetParam().script);
    // The INI file is written only now because it needs the fake program's path, which depends on
    // the Home created first.
    mqltest::writeFile(home / "MARQLAB.INI", iniWithFiglet(fig));
    std::string out = startUpTranscript();
    // The added line end pins the end of the version too, including the trailing blank in "2.0. ".
    EXPECT_NE(out.find(std::string(GetParam().versionLine) + "\n"), std::string::npos) << out;
    EXPECT_FALSE(mqltest::exists(home.workspace() + "/mqlco.tmp"));
}

// The version is built from the first, third and last characters of the first output line, cut at
// a comma: 20100 gives 2.1.0, "figlet" gives f.g.t, and a lone 3 has no third character, hence
// 3..3. An empty first line gives the fallback even if digits follow on the next.
INSTANTIATE_TEST_SUITE_P(
    FigletCheck, FigletAnswer,
    ::testing::Values(
        AnswerCase{"FiveDigits", "echo 20100", "FIGlet version 2.1.0"},
        AnswerCase{"OneDigit", "echo 3", "FIGlet version 3..3"},
        AnswerCase{"Nothing", "exit 1", "FIGlet version 2.0. "},
        AnswerCase{"EmptyFirstLine", "echo; echo 20205", "FIGlet version 2.0. "},
        AnswerCase{"TextUpToComma", "echo 'figlet, the banner maker'", "FIGlet version f.g.t"},
        AnswerCase{"OnlyStandardOutput", "echo 22222 >&2; echo 20100", "FIGlet version 2.1.0"}),
    [](const auto& test) { return std::string(test.param.name); });

// Found but not startable, answering without end, or never finishing: the
// version falls back and start-up goes on.
TEST(FigletCheck, AFigletThatCannotAnswerGivesTheFallback) {
    struct Case {
        const char* name;
        // A std::string with an explicit length, since the ELF bytes contain a zero. Their literal
        // is split after \x7f because the E would otherwise be read as another hex digit.
        std::string bytes;
        const char* versionLine;
    } cases[] = {
        {"crlf", "#!/bin/sh\r\necho 20100\r\n", "FIGlet version 2.0. "},
        {"elf",
         std::string("\x7f"
                     "ELF\x02\x01\x01\0",
                     8),
         "FIGlet version 2.0. "},
        {"noshebang", "echo 30001\n", "FIGlet version 3.0.1"},
        {"flood", "#!/bin/sh\nyes 20100\n", "FIGlet version 2.1.0"},
        {"stuck", "#!/bin/sh\nsleep 30\n", "FIGlet version 2.0. "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        mqltest::Home home;
        mqltest::writeFile(home / c.name, c.bytes);
        chmod((home / c.name).c_str(), 0755);
        mqltest::writeFile(home / "MARQLAB.INI", iniWithFiglet(home / c.name));
        mql::pc::installHeadless();
        // Escape stops the one that does not finish, once it is told it can.
        mql::pc::scriptKey(27);
        // Only the stuck program uses up the Escape; in the other cases it is left for what
        // follows start-up, so both a normal return and an exception are accepted.
        try {
            runMarqueelab("");
        } catch (const mql::pc::ScriptExhausted&) {
        }
        EXPECT_NE(printed().find(std::string(c.versionLine) + "\n"), std::string::npos)
            << printed();
        EXPECT_FALSE(mqltest::exists(home.workspace() + "/mqlco.tmp"));
        if (std::string(c.name) == "stuck") {
            EXPECT_NE(printed().find("stuck is still running - press Esc to stop it\n"),
                      std::string::npos);
        }
    }
}

TEST(FigletCheck, RealFigletByDefaultNameOnPath) {
    mqltest::Home home;
    // The default settings say figlet.exe, so the extension must be dropped to find the installed
    // figlet, which has to be version 2.2.5.
    EXPECT_NE(startUpTranscript().find("FIGlet version 2.2.5\n"), std::string::npos);
}

TEST(FigletCheck, BareNameInStartDirectoryWithoutExtension) {
    mqltest::Home home;
    mqltest::fakeProgram(home.path, "myfig", "echo 30001");
    mqltest::writeFile(home / "MARQLAB.INI", iniWithFiglet("MYFIG.EXE"));
    // MYFIG.EXE reaches the file myfig, so both letter case and the extension are disregarded in
    // the start directory.
    EXPECT_NE(startUpTranscript().find("FIGlet version 3.0.1\n"), std::string::npos);
}

TEST(FigletCheck, MissingProgramEndsBeforeTheScreenIsCleared) {
    for (const char* figlet : {"/nonexistent/figlet", "no-such-figlet-here.exe"}) {
        mqltest::Home home(iniWithFiglet(figlet));
        auto& h = mql::pc::installHeadless();
        // A full path and a bare name fail alike: one bell, the same message and a return value of
        // 0.
        EXPECT_EQ(runMarqueelab(""), 0);
        EXPECT_EQ(h.bells, 1);
        EXPECT_EQ(printed(),
                  "Cannot find FIGLET.EXE - Please check you have the correct directory\n"
                  "set in MARQLAB.INI\n\n");
        EXPECT_FALSE(mql::pc::screen().fullScreen);
        // The check comes before the workspace is made, so a failed start leaves no directory
        // behind.
        EXPECT_FALSE(mqltest::exists(home.workspace()));
    }
}
