// The item reader of the configuration file, the font list and FIGlet's
// answer: from text and from the file alike, items never hold what
// separates them, and a setting is the last item that names it.
#include <string>
#include <vector>

#include "fuzz/fuzz_support.hpp"
#include "shell/command_line.hpp"
#include "startup/config_file.hpp"

namespace {

std::string upper(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    mqlfuzz::fuzzHome();
    std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::vector<std::string> items = mql::ItemsOf(std::string(text));

    FUZZ_CHECK(items.size() <= text.size());
    size_t total = 0;
    for (const auto& item : items) {
        total += item.size();
        // Only a quoted item may hold a separator.
        if (item.find_first_of(",\r\n") != std::string::npos)
            FUZZ_CHECK(text.find('"') != std::string_view::npos);
    }
    FUZZ_CHECK(total <= text.size());

    mqlfuzz::writeFile("marqlab.ini", text);
    FUZZ_CHECK(mql::ReadItems("marqlab.ini") == items);
    FUZZ_CHECK(mql::FirstItemOf(std::string(text)) == (items.empty() ? "" : items.front()));

    // A settings file may start with a UTF-8 byte-order mark that is no part of it.
    const bool marked = text.substr(0, 3) == "\xEF\xBB\xBF";
    const std::vector<std::string> settingItems =
        marked ? mql::ItemsOf(std::string(text.substr(3))) : items;
    const mql::Settings settings = mql::ReadSettings("marqlab.ini");
    for (const char* key : {"fonts", "FIGLET", "scrollView", ""}) {
        std::string expected;
        for (const auto& item : settingItems) {
            auto eq = item.find('=');
            if (eq != std::string::npos && upper(item.substr(0, eq)) == upper(key))
                expected = item.substr(eq + 1);
        }
        FUZZ_CHECK(mql::LookupSetting(key, settings) == expected);
    }
    return 0;
}
