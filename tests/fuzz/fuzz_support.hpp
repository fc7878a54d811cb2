// What the fuzz targets share: reading the fuzzer's bytes as choices, the
// keys a user can press, and a check that stops the run on a broken rule.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "pc/keyboard.hpp"
#include "pc/screen.hpp"

namespace mqlfuzz {

// A broken rule is a finding: abort, so libFuzzer keeps the input.
#define FUZZ_CHECK(cond)                                                                           \
    do {                                                                                           \
        if (!(cond)) {                                                                             \
            std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #cond);          \
            std::abort();                                                                          \
        }                                                                                          \
    } while (0)

// The input read front to back; past its end every byte is 0.
struct Bytes {
    const uint8_t* data;
    size_t size;
    size_t at = 0;
    bool done() const { return at >= size; }
    uint8_t next() { return at < size ? data[at++] : 0; }
    std::string_view rest() {
        std::string_view r(reinterpret_cast<const char*>(data) + at, size - at);
        at = size;
        return r;
    }
    // A length-prefixed piece (one byte of length).
    std::string_view piece() {
        size_t n = next();
        n = n < size - at ? n : size - at;
        std::string_view r(reinterpret_cast<const char*>(data) + at, n);
        at += n;
        return r;
    }
};

// A byte as a key: mostly the editing and moving keys and Enter and Escape,
// else a plain character, so short inputs reach deep.
inline int keyOf(uint8_t b) {
    namespace k = mql::pc::keys;
    static constexpr int kKeys[] = {
        k::Enter,    k::Escape,        k::Backspace, k::Tab,       k::Up,       k::Down,
        k::Left,     k::Right,         k::Home,      k::End,       k::PgUp,     k::PgDn,
        k::Ins,      k::Del,           k::CtrlLeft,  k::CtrlRight, k::CtrlHome, k::CtrlEnd,
        k::CtrlPgUp, k::CtrlPgDn,      k::F1,        k::F5,        k::AltF,     k::AltN,
        k::AltQ,     mql::pc::ext(15),
    };
    constexpr size_t n = sizeof kKeys / sizeof kKeys[0];
    if (b < n) return kKeys[b];
    if (b < 2 * n) return mql::pc::ext(b); // any extended key
    return b;
}

// A directory of this run's own, made current, with the workspace in it;
// removed at exit.
inline const std::string& fuzzHome() {
    static const std::string home = [] {
        char tmpl[] = "/tmp/mqlfuzz-XXXXXX";
        FUZZ_CHECK(mkdtemp(tmpl) != nullptr);
        std::string dir = tmpl;
        // The workspace as the program makes it: private to us.
        FUZZ_CHECK(mkdir((dir + "/mqltemp").c_str(), 0700) == 0);
        FUZZ_CHECK(chdir(dir.c_str()) == 0);
        static const std::string removed = dir;
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(removed, ec);
        });
        return dir;
    }();
    return home;
}

inline void writeFile(const std::string& path, std::string_view content) {
    FILE* f = std::fopen(path.c_str(), "wb");
    FUZZ_CHECK(f != nullptr);
    FUZZ_CHECK(std::fwrite(content.data(), 1, content.size(), f) == content.size());
    std::fclose(f);
}

// Every cell of the screen set to a mark, so that what a screen leaves alone
// can be told from what it drew.
inline void markScreen() {
    for (int row = 1; row <= 25; ++row) {
        mql::pc::locate(row, 1);
        mql::pc::print(std::string(80, '\xB1'));
    }
}

inline bool rowMarked(int row, int fromCol = 1, int toCol = 80) {
    std::string text = mql::pc::screenRowText(row);
    for (int c = fromCol; c <= toCol; ++c)
        if (text[static_cast<size_t>(c - 1)] != '\xB1') return false;
    return true;
}

} // namespace mqlfuzz
