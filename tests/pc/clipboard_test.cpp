/*
 * Checks the base64 encoder against known pairs, and that the clipboard sequence carries its text
 * in that encoding.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pc/clipboard.hpp"

namespace {

TEST(Clipboard, Base64AsRfc4648Spells) {
    // Bytes 00 FF FE split into 0, 15, 63 and 62, which reaches both symbols, '/' and '+'.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
        {std::string("\0\xFF\xFE", 3), "AP/+"},
        {" _ \n|_|\n", "IF8gCnxffAo="},
    };
    for (const auto& [bytes, encoded] : cases)
        EXPECT_EQ(mql::pc::base64(bytes), encoded) << bytes;
}

TEST(Clipboard, SequenceIsOsc52EndedByBel) {
    EXPECT_EQ(mql::pc::clipboardSequence("foobar"), "\x1b]52;c;Zm9vYmFy\a");
}

} // namespace
