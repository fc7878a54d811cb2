// Fixtures for the tests of a main-screen command: the state as start-up
// leaves it in a fresh home, the command run by the command loop on scripted
// keys, and the rows it leaves.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "core/app_state.hpp"
#include "mainscreen/command_loop.hpp"
#include "pc/screen.hpp"
#include "support/headless.hpp"
#include "support/test_env.hpp"

namespace mqltest {

// FIGlet's "hi" in the standard font, as it pads its rows, with the blank
// last row it leaves.
inline const std::string kHiFigure = " _     _ \n| |__ (_)\n| '_ \\| |\n|_| |_|_|\n         \n";

struct StartedTest : ::testing::Test {
    Home home;
    mql::AppState s;
    void SetUp() override {
        mql::pc::installHeadless();
        s = startedState(home);
        s.statusMessage.clear();
    }
};

// For the commands that send to the clipboard: on, whatever the user's
// MARQLAB_NOCLIPBOARD, which is put back after.
struct ClipboardTest : StartedTest {
    static constexpr const char* kVariables[] = {"MARQLAB_NOCLIPBOARD"};
    SavedEnvironment environment{kVariables};
    void SetUp() override {
        unsetenv("MARQLAB_NOCLIPBOARD");
        StartedTest::SetUp();
    }
};

// The command loop on a key, the text typed after it and the further keys,
// until they run out.
inline void runKeys(mql::AppState& s, int key, const std::string& typed = "",
                    const std::vector<int>& keys = {}) {
    mql::pc::scriptKey(key);
    mql::pc::scriptText(typed);
    for (int k : keys)
        mql::pc::scriptKey(k);
    try {
        mql::CommandLoop(s);
    } catch (const mql::pc::ScriptExhausted&) {
    }
}

// A screen row without its trailing blanks.
inline std::string shownRow(int row) {
    const std::string text = mql::pc::screenRowText(row);
    return text.substr(0, text.find_last_not_of(' ') + 1);
}

} // namespace mqltest
