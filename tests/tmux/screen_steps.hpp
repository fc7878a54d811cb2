// Steps the flows on the main screen share: its rows read back, the welcome
// waited for, a FIGure made, the clipboard kept.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <sstream>
#include <string>

#include "tmux/tmux_session.hpp"

namespace mqltest {

// Row r (1-based) of the pane, trailing blanks cut.
inline std::string paneRow(const TmuxSession& t, int r) {
    std::istringstream lines(t.capture());
    std::string line;
    for (int i = 0; i < r && std::getline(lines, line); ++i) {
    }
    return rtrim(line);
}

// Polls until row r reads exactly the text; false when the deadline passes.
inline bool waitForRow(const TmuxSession& t, int r, const std::string& text,
                       std::chrono::milliseconds deadline = std::chrono::seconds(10)) {
    return TmuxSession::waitUntil([&] { return paneRow(t, r) == text; }, deadline);
}

// The program in the pane started and greets.
inline ::testing::AssertionResult welcomed(const TmuxSession& t) {
    if (!t.started) return ::testing::AssertionFailure() << "tmux did not start";
    if (!t.waitFor("Welcome to Marqueelab!")) return ::testing::AssertionFailure() << t.capture();
    return ::testing::AssertionSuccess();
}

// Alt+T with the text as its first line, then Alt+G: FIGURE.TXT saved.
inline ::testing::AssertionResult figureMade(const TmuxSession& t, const std::string& text) {
    t.sendKeys({"M-t"});
    if (!t.waitFor("Type text and press ENTER."))
        return ::testing::AssertionFailure() << "no text box\n" << t.capture();
    t.sendText(text);
    t.sendKeys({"Enter"});
    if (!waitForRow(t, 4, text))
        return ::testing::AssertionFailure() << "the text is not shown\n" << t.capture();
    t.sendKeys({"M-g"});
    if (!waitForRow(t, 24, "FIGure saved as FIGURE.TXT in current directory."))
        return ::testing::AssertionFailure() << "no FIGure saved\n" << t.capture();
    return ::testing::AssertionSuccess();
}

// tmux keeps what the program sends to the clipboard as a buffer (show-buffer).
inline void keepClipboard(const TmuxSession& t) {
    t.tmux({"set-option", "-s", "set-clipboard", "on"});
}

} // namespace mqltest
