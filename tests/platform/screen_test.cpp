/*
 * Checks that text printed past column 80 goes on at column 1 of the next row.
 */
#include <gtest/gtest.h>

#include "platform/headless.hpp"
#include "platform/screen.hpp"

using namespace mql::platform;

TEST(Screen, PrintWrapsAtColumn80) {
    installHeadless();
    clearScreen();
    locate(1, 79);
    print("abc");
    EXPECT_EQ(screenChar(1, 79), 'a');
    EXPECT_EQ(screenChar(1, 80), 'b');
    EXPECT_EQ(screenChar(2, 1), 'c');
}
