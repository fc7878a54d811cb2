// The same ASCII session with and without utf8: every screen the user sees
// settle is the same cell for cell, and FIGlet gets the same text and
// options (with utf8, its control file besides).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/app_state.hpp"
#include "pc/keyboard.hpp"
#include "startup/startup.hpp"
#include "support/headless.hpp"
#include "support/test_env.hpp"

namespace {

struct Session {
    std::vector<std::string> settled;
    std::string figletLog, figure, preview;
};

Session runSession(const std::string& settings) {
    mqltest::Home home(settings);
    // FIGlet as the program runs it, each run's options and input logged.
    mqltest::fakeProgram(home.path, "figlet.exe",
                         "case \"$1\" in -I*) exec figlet \"$@\";; esac\n"
                         "in=$(cat); printf '%s|' \"$@\" >> figlet.log; "
                         "printf '\\n%s\\n' \"$in\" >> figlet.log; "
                         "printf '%s\\n' \"$in\" | exec figlet \"$@\"");
    auto& h = mql::pc::installHeadless();
    h.keepSettled = true;
    namespace k = mql::pc::keys;
    mql::pc::scriptIdle(); // the splash's pause
    mql::pc::scriptKey(k::AltT);
    mql::pc::scriptText("Hi there, 42!");
    mql::pc::scriptKeys({k::Enter, k::AltG});
    mql::pc::scriptIdle(); // Alt+G's pause
    mql::pc::scriptKeys({k::Right, k::Alt2, k::Right, k::Escape, k::AltE});
    mql::pc::scriptText("copy.txt");
    mql::pc::scriptKey(k::Enter);
    mql::AppState s;
    EXPECT_THROW(mql::StartUp(s, ""), mql::pc::ScriptExhausted);
    Session out{h.settled, mqltest::readFile(home / "figlet.log"),
                mqltest::readFile(home / "FIGURE.TXT"), mqltest::readFile(home / "copy.txt")};
    return out;
}

std::string withoutControlFile(std::string log) {
    const std::string option = "-C|/usr/share/figlet/utf8.flc|";
    for (size_t at; (at = log.find(option)) != std::string::npos;)
        log.erase(at, option.size());
    return log;
}

} // namespace

TEST(BothModes, AnAsciiSessionLooksAndRunsTheSame) {
    const std::string shipped = std::string(mqltest::kDefaultIni) +
                                "fontdirs=~/.local/share/figlet\ntlffonts=yes\nfontsample=yes\n";
    const Session plain = runSession(shipped);
    const Session utf8 = runSession(shipped + "utf8=yes\n");
    ASSERT_GE(plain.settled.size(), 5u);
    ASSERT_EQ(plain.settled.size(), utf8.settled.size());
    for (size_t i = 0; i < plain.settled.size(); ++i)
        EXPECT_EQ(plain.settled[i], utf8.settled[i]) << "screen " << i;
    EXPECT_NE(plain.figletLog.find("Hi there, 42!"), std::string::npos) << plain.figletLog;
    EXPECT_NE(utf8.figletLog.find("-C|/usr/share/figlet/utf8.flc|"), std::string::npos);
    EXPECT_EQ(plain.figletLog, withoutControlFile(utf8.figletLog));
    EXPECT_FALSE(plain.figure.empty());
    EXPECT_EQ(plain.figure, utf8.figure);
    EXPECT_EQ(plain.figure, plain.preview);
}
