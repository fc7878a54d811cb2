#include <gtest/gtest.h>

#include <cstdlib>
#include <utility>
#include <vector>

#include "console/mouse_driver.hpp"
#include "pc/keyboard.hpp"
#include "pc/mouse.hpp"
#include "support/headless.hpp"

using namespace mql::pc;

TEST(Mouse, UnitsRangeAndButtons) {
    installHeadless();
    ASSERT_TRUE(mql::resetMouse());
    mql::setPointerRange(0, 0, 630, 350);
    bool left = false, right = false;
    int x = -1, y = -1;

    // A scripted report arrives with the next wait, as the poll loops do it.
    scriptMouse(3, 10, true);
    waitForInput();
    mql::readMouse(left, right, x, y);
    EXPECT_TRUE(left);
    EXPECT_FALSE(right);
    EXPECT_EQ(x, 72);
    EXPECT_EQ(y, 16);
    EXPECT_EQ(mql::unitsToColumn(x), 10);
    EXPECT_EQ(mql::unitsToRow(y), 3);

    // Down until the release report.
    mql::readMouse(left, right, x, y);
    EXPECT_TRUE(left);
    scriptMouse(25, 80, false, true);
    waitForInput();
    mql::readMouse(left, right, x, y);
    EXPECT_FALSE(left);
    EXPECT_TRUE(right);
    EXPECT_EQ(x, 630); // clamped: column 79 at most
    EXPECT_EQ(mql::unitsToColumn(x), 79);
    EXPECT_EQ(y, 192);
}

// The wheel mouse drivers' counter: notches add up until a read takes them,
// as a signed byte; the buttons and the position go on as before.
TEST(Mouse, WheelNotchesAddUpUntilRead) {
    installHeadless();
    ASSERT_TRUE(mql::resetMouse());
    auto notch = [](int row, int col, int wheel, bool left = false) {
        InputEvent e = mouseEvent(row, col, left);
        e.mouse.wheel = wheel;
        return e;
    };
    scriptTogether({notch(5, 5, 1), notch(5, 5, 1), notch(5, 5, -1), notch(5, 5, 1)});
    waitForInput();
    EXPECT_EQ(mql::readWheel(), 2);
    EXPECT_EQ(mql::readWheel(), 0); // taken by the read

    scriptMouse(3, 10, true);
    waitForInput();
    scriptTogether({notch(4, 11, -1, true)});
    waitForInput();
    bool left = false, right = false;
    int x = 0, y = 0, wheel = 0;
    mql::readMouse(left, right, x, y, wheel);
    EXPECT_TRUE(left);
    EXPECT_EQ(wheel, -1);
    EXPECT_EQ(mql::unitsToRow(y), 4);

    std::vector<InputEvent> spin(300, notch(1, 1, -1, true)); // the button still down
    scriptTogether(spin);
    waitForInput();
    EXPECT_EQ(mql::readWheel(), -128);
}

TEST(Mouse, NoMouseMeansNoCallAfterTheReset) {
    auto& h = installHeadless();
    h.mouse = false;
    EXPECT_FALSE(mql::resetMouse());
    mql::showPointer();
    mql::showPointer();
    mql::hidePointer();
    mql::setPointerRange(0, 0, 8, 8);
    scriptMouse(2, 2, true);
    waitForInput();
    bool left = true, right = true;
    int x = -1, y = -1;
    mql::readMouse(left, right, x, y);
    EXPECT_FALSE(left);
    EXPECT_EQ(x, 0);
}

TEST(Keyboard, PauseEndsOnAKeyAndLeavesIt) {
    installHeadless();
    scriptKey('x');
    pauseOneSecond();
    EXPECT_EQ(readKey(), 'x');
    EXPECT_EQ(readKey(), 0);
}

TEST(Keyboard, F5TypesItsText) {
    installHeadless();
    setF5Text("ab");
    scriptKeys({keys::F5, 'c'});
    EXPECT_EQ(readKey(), 0); // nothing until the first wait
    waitForInput();
    EXPECT_EQ(readKey(), 'a');
    EXPECT_EQ(readKey(), 'b');
    waitForInput();
    EXPECT_EQ(readKey(), 'c');
    EXPECT_THROW(waitForInput(), ScriptExhausted);
    setF5Text("");
}

// Reads the mouse the way the poll loops do: read, and wait when nothing changed.
// Answers the cells of the presses seen until the script runs out.
std::vector<std::pair<int, int>> pressesSeen() {
    std::vector<std::pair<int, int>> presses;
    bool wasDown = false;
    try {
        for (;;) {
            bool left = false, right = false;
            int x = 0, y = 0;
            mql::readMouse(left, right, x, y);
            if (left && !wasDown) presses.emplace_back(mql::unitsToRow(y), mql::unitsToColumn(x));
            if (left == wasDown) waitForInput();
            wasDown = left;
        }
    } catch (const ScriptExhausted&) {
    }
    return presses;
}

TEST(Mouse, QuickClicksArrivingInOneBatchAreEachSeen) {
    installHeadless();
    ASSERT_TRUE(mql::resetMouse());
    scriptTogether({mouseEvent(3, 5, true), mouseEvent(3, 5, false)});
    waitForInput();
    bool left = false, right = false;
    int x = 0, y = 0;
    mql::readMouse(left, right, x, y);
    EXPECT_TRUE(left);
    EXPECT_EQ(x, 32);
    EXPECT_EQ(y, 16);
    // The release is the next change: it comes with the next wait, which does not block.
    mql::readMouse(left, right, x, y);
    EXPECT_TRUE(left);
    waitForInput();
    mql::readMouse(left, right, x, y);
    EXPECT_FALSE(left);

    // A double click in one batch is two clicks; a key behind it is not lost.
    scriptTogether({mouseEvent(3, 5, true), mouseEvent(3, 5, false), mouseEvent(4, 6, true),
                    mouseEvent(4, 6, false), keyEvent('k')});
    auto presses = pressesSeen();
    EXPECT_EQ(presses, (std::vector<std::pair<int, int>>{{3, 5}, {4, 6}}));
    EXPECT_EQ(readKey(), 'k');
}

TEST(Mouse, AClickWhileNobodyReadsTheMouseIsNotSeenLater) {
    installHeadless();
    ASSERT_TRUE(mql::resetMouse());
    // A screen that reads keys only (a viewer, a prompt) while the user clicks.
    for (bool together : {false, true}) {
        if (together) {
            scriptTogether({mouseEvent(2, 5, true), mouseEvent(2, 5, false)});
        } else {
            scriptClick(2, 5);
        }
        scriptKey(keys::Escape);
        while (readKey() != keys::Escape)
            waitForInput();
        bool left = true, right = true;
        int x = 0, y = 0;
        mql::readMouse(left, right, x, y);
        EXPECT_FALSE(left) << together;
    }
}

TEST(Keyboard, WaitingBringsANewEventEvenWithKeysQueued) {
    installHeadless();
    typeAhead({'a'});
    scriptMouse(1, 1, true);
    waitForInput();
    EXPECT_TRUE(headless().script.empty());
    EXPECT_EQ(readKey(), 'a');
}

// The product has no backend to fall back on: drawing or reading before one is
// installed is a programming error: it aborts.
TEST(BackendDeathTest, NoneInstalledAborts) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            installBackend(nullptr);
            backend();
        },
        "");
}
