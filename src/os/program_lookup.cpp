// Finding the program a command word names, and splitting parameters.
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <unordered_map>

#include "os/paths.hpp"
#include "os/program_lookup.hpp"

namespace mql::os {

namespace {

bool isExecutableFile(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

// The word itself, and without a DOS program extension when it has one.
std::vector<std::string> programNames(const std::string& word) {
    std::vector<std::string> names{word};
    size_t dot = word.rfind('.');
    size_t slash = word.rfind('/');
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash + 1)) {
        std::string ext = word.substr(dot);
        for (auto& c : ext)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (ext == ".exe" || ext == ".com" || ext == ".bat") names.push_back(word.substr(0, dot));
    }
    return names;
}

std::optional<std::string> findIn(const std::string& dir, const std::vector<std::string>& names) {
    for (const auto& n : names) {
        auto p = findPath(dir.empty() ? n : dir + "/" + n);
        if (p && isExecutableFile(*p)) return p;
    }
    return std::nullopt;
}

} // namespace

std::optional<std::string> findProgram(std::string_view word) {
    std::string w = toPosixSeparators(word);
    if (w.empty()) return std::nullopt;
    // Listing PATH's directories without regard to case costs far more than
    // the run itself, so an answer is kept for the same word, directory and
    // PATH while its file is still there.
    static std::unordered_map<std::string, std::string> found;
    std::string path = environment("PATH");
    std::string key = w + '\0' + path + '\0' + (w[0] == '/' ? "" : currentDirectory());
    if (auto hit = found.find(key); hit != found.end()) {
        if (isExecutableFile(hit->second)) return hit->second;
        found.erase(hit);
    }
    auto names = programNames(w);
    std::optional<std::string> p;
    if (w.find('/') != std::string::npos) {
        p = findIn("", names);
    } else {
        p = findIn(".", names);
        for (size_t start = 0; !p && start <= path.size();) {
            size_t colon = path.find(':', start);
            if (colon == std::string::npos) colon = path.size();
            std::string dir = path.substr(start, colon - start);
            p = findIn(dir.empty() ? "." : dir, names);
            start = colon + 1;
        }
    }
    if (p) found[key] = *p;
    return p;
}

std::vector<std::string> splitWords(std::string_view text) {
    std::vector<std::string> words;
    std::string word;
    bool inWord = false, quoted = false;
    for (char c : text) {
        if (c == '"') {
            quoted = !quoted;
            inWord = true;
        } else if ((c == ' ' || c == '\t') && !quoted) {
            if (inWord) words.push_back(word);
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (inWord) words.push_back(word);
    return words;
}

} // namespace mql::os
