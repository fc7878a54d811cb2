/*
 * Runs the main screen's command loop against a scripted keyboard and mouse on a headless screen.
 * Each test queues its input first, then lets the loop consume it, and judges the outcome by the
 * screen rows, the bell count and the application state. A loop that outlives its script counts as
 * still running, while one that ends the program reports an exit status. Installing a new headless
 * screen in the middle of a test starts again with fresh cells and bells, but the application
 * state carries over.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "console/mouse_driver.hpp"
#include "core/app_state.hpp"
#include "mainscreen/command_loop.hpp"
#include "mainscreen/credits.hpp"
#include "mainscreen/main_screen.hpp"
#include "pc/keyboard.hpp"
#include "pc/screen.hpp"
#include "support/headless.hpp"
#include "support/test_env.hpp"

using namespace mql;
using namespace mql::pc;

namespace {

// The state is built from the temporary home, and the mouse is reset only after the headless
// screen is installed, because mousePresent depends on that backend. Tests that install another
// backend therefore reset the mouse again.
struct CommandLoopTest : ::testing::Test {
    mqltest::Home home;
    AppState s;
    void SetUp() override {
        installHeadless();
        s = mqltest::startedState(home);
        s.scrollView = false;
        s.statusMessage.clear();
        s.mousePresent = resetMouse();
        // Numbered texts let a test recognise a quip by its "quip " prefix and tell one from
        // another by the digit.
        for (int i = 0; i < 10; ++i)
            s.quips[static_cast<size_t>(i)] = "quip " + std::to_string(i);
    }
    // Runs the loop until the script is used up. False when the program ended.
    bool run() {
        try {
            CommandLoop(s);
        } catch (const ScriptExhausted&) {
            // Running out of input means the loop was still asking for more, so the program had
            // not ended.
            return true;
        } catch (const RunEnded& e) {
            status = e.status;
            return false;
        }
    }
    // Stays -1 until the program ends, so a status of 0 can't be mistaken for the starting value.
    int status = -1;
};

// Screen rows are compared at their full 80 columns, so the padding also proves that nothing
// follows the text. A longer text would be cut to the width.
std::string padTo(std::string text, size_t width) {
    text.resize(width, ' ');
    return text;
}

} // namespace

TEST_F(CommandLoopTest, EscapeSaysFarewellAndRemovesTheWorkspace) {
    scriptKey(keys::Escape);
    EXPECT_FALSE(run());
    EXPECT_EQ(status, 0);
    EXPECT_EQ(screenRowText(1), padTo("          Marqueelab, version 1.15", 80));
    EXPECT_EQ(screenRowText(2), padTo(std::string(" By Brackenmoorly (") + kAuthorEmail + ")", 80));
    EXPECT_EQ(screenRowText(3), padTo(std::string(44, '-'), 80));
    EXPECT_EQ(screenRowText(4), padTo(kWebAddress, 80));
    EXPECT_EQ(screenCell(1, 1).fg, 7);
    EXPECT_EQ(screenCell(1, 1).bg, 0);
    EXPECT_FALSE(mqltest::exists(home.workspace()));
}

// Column 40 lies inside the quitting spot on row 3; the dashes are the third row of the farewell,
// the same as after Escape.
TEST_F(CommandLoopTest, ClickOnEscToQuitQuits) {
    scriptClick(3, 40);
    EXPECT_FALSE(run());
    EXPECT_EQ(status, 0);
    EXPECT_EQ(screenRowText(3), padTo(std::string(44, '-'), 80));
}

TEST_F(CommandLoopTest, HotSpots) {
    enum Effect { Nothing, Justify, Width, Text, Quits };
    struct Case {
        int row, col;
        Effect effect;
    };
    // Spots are probed on both sides of their edges: on row 2, column 17 still changes the
    // justification and 18 does nothing; on row 3, columns 34 and 44 quit while 33 and 45 do
    // nothing.
    const std::vector<Case> cases = {
        {2, 1, Justify},   {2, 17, Justify}, {2, 18, Nothing}, {2, 32, Nothing /*Alt+G*/},
        {2, 52, Nothing},  {2, 54, Width},   {2, 68, Width},   {2, 69, Nothing},
        {3, 1, Text},      {3, 6, Text},     {3, 7, Nothing},  {3, 33, Nothing},
        {3, 34, Quits},    {3, 44, Quits},   {3, 45, Nothing}, {4, 1, Text},
        {7, 80, Text},     {1, 21, Nothing}, {1, 75, Nothing}, {8, 10, Nothing},
        {12, 10, Nothing}, {24, 5, Nothing}, {25, 1, Nothing},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("row " + std::to_string(c.row) + " col " + std::to_string(c.col));
        installHeadless();
        s.mousePresent = resetMouse();
        // The state is shared by all the cases, so the justification goes back to 0 for a single
        // step to show as 1.
        s.justification = 0;
        // Alt+G needs text; without it Process FIGure only says so.
        if (c.row == 2 && c.col == 32) continue;
        scriptClick(c.row, c.col);
        bool goesOn = run();
        EXPECT_EQ(goesOn, c.effect != Quits);
        EXPECT_EQ(s.justification, c.effect == Justify ? 1 : 0);
        // The click is the whole script, so a prompt it opens runs out of input and is still on
        // the screen here. Comparing with the expected effect also proves that the other cases
        // leave it closed.
        EXPECT_EQ(screenRowText(25).substr(0, 12) == "Output Width", c.effect == Width);
        EXPECT_EQ(screenRowText(24).substr(0, 9) == "Type text", c.effect == Text);
        EXPECT_EQ(headless().bells, 0);
    }
}

TEST_F(CommandLoopTest, ClickWinsOverAKeyReadInTheSameTurn) {
    // Both events arrive in one turn. The press is on the justification spot, and 'a' is unbound,
    // so acting on it would have rung the bell.
    scriptTogether({keyEvent('a'), mouseEvent(2, 5, true)});
    scriptMouse(2, 5, false);
    EXPECT_TRUE(run());
    EXPECT_EQ(s.justification, 1);
    EXPECT_EQ(headless().bells, 0); // the 'a' was dropped
}

TEST_F(CommandLoopTest, KeyStandsWhenTheClickHitsNothing) {
    // Row 15 has no hot spot, so the key read along with the press must still run its command.
    scriptTogether({keyEvent(keys::AltJ), mouseEvent(15, 5, true)});
    scriptMouse(15, 5, false);
    EXPECT_TRUE(run());
    EXPECT_EQ(s.justification, 1);
}

// The pointer stays on the spot through two moves and an idle turn; acting on every report would
// push the justification beyond 1.
TEST_F(CommandLoopTest, HeldButtonActsOnceAfterTheRelease) {
    scriptMouse(2, 5, true);
    scriptMouse(2, 6, true);
    scriptIdle();
    scriptMouse(2, 7, true);
    scriptMouse(2, 7, false);
    EXPECT_TRUE(run());
    EXPECT_EQ(s.justification, 1);
}

TEST_F(CommandLoopTest, WithoutAMouseClicksAreNotRead) {
    // The mouse must be switched off before the reset, which is what finds out whether there is
    // one.
    installHeadless().mouse = false;
    s.mousePresent = resetMouse();
    ASSERT_FALSE(s.mousePresent);
    scriptClick(2, 5);
    EXPECT_TRUE(run());
    EXPECT_EQ(s.justification, 0);
}

TEST_F(CommandLoopTest, UnboundKeysBeepAndLeaveTheScreen) {
    scriptKeys({'a', keys::Enter, keys::F2, keys::AltZ});
    EXPECT_TRUE(run());
    EXPECT_EQ(headless().bells, 4);
    // A copy of the cells, taken before the redraw; equality shows that the beeping keys left just
    // what a full redraw would draw.
    auto shown = screen().cells;
    MainScreenRedraw(s);
    EXPECT_EQ(shown, screen().cells);
}

TEST_F(CommandLoopTest, KeysRunTheirCommandsAndRedraw) {
    s.textLines[0] = "hello";
    // Two presses step the justification from 0 to 2, and the loop's redraw has to show the new
    // name without any call from the test.
    scriptKeys({keys::AltJ, keys::AltJ});
    EXPECT_TRUE(run());
    EXPECT_EQ(s.justification, 2);
    EXPECT_EQ(screenRowText(2).substr(9, 8), " Middle ");
}

TEST_F(CommandLoopTest, QuipsComeFromTheTableAtRandom) {
    std::set<std::string> seen;
    for (int i = 0; i < 40; ++i) {
        installHeadless();
        s.mousePresent = resetMouse();
        scriptKey(keys::AltEquals);
        EXPECT_TRUE(run());
        std::string row = screenRowText(24).substr(0, 6);
        EXPECT_TRUE(row.substr(0, 5) == "quip ") << row;
        seen.insert(row);
    }
    // Were all ten quips equally likely, forty draws giving the same one would have a chance of 1
    // in 10^39, so this doesn't fail by bad luck.
    EXPECT_GT(seen.size(), 1u);
}

TEST_F(CommandLoopTest, BannerFlashNamesTheVersion) {
    scriptKey(keys::AltMinus);
    EXPECT_TRUE(run());
    EXPECT_EQ(screenRowText(24), padTo("Marqueelab version 1.15", 80));
}

TEST_F(CommandLoopTest, ScrollKeysDoNotRedraw) {
    // Scroll view is off from SetUp, yet the arrows still count as bound keys and ring no bell.
    scriptKeys({keys::Up, keys::Down, keys::Left, keys::Right});
    EXPECT_TRUE(run());
    EXPECT_EQ(headless().bells, 0);
    EXPECT_EQ(screenRowText(1).substr(0, 5), "Font:");
}

TEST_F(CommandLoopTest, QuickResetMessageWaitsForTheNextRedraw) {
    s.scrollView = true;
    scriptKey(keys::CtrlHome);
    EXPECT_TRUE(run());
    // The command only stores its message; row 24 stays blank because nothing has redrawn the
    // screen yet.
    EXPECT_EQ(screenRowText(24), padTo("", 80));
    EXPECT_EQ(s.statusMessage, "Viewer Quick-Reset");

    // Clearing the message and the screen makes the second half stand alone: Ctrl+Home stores the
    // text again, and the redraw after Alt+J puts it on row 24.
    s.statusMessage.clear();
    installHeadless();
    scriptKeys({keys::CtrlHome, keys::AltJ});
    EXPECT_TRUE(run());
    EXPECT_EQ(screenRowText(24), padTo("Viewer Quick-Reset", 80));
}

TEST_F(CommandLoopTest, ViewingAMissingFigureReturnsToTheMainScreen) {
    // Guards the premise: with a figure present, the key would test something else.
    ASSERT_FALSE(mqltest::exists(home / "FIGURE.TXT"));
    scriptKey(keys::Alt2);
    EXPECT_TRUE(run());
    EXPECT_EQ(screenRowText(1).substr(0, 5), "Font:");
}
