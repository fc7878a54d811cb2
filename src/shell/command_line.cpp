#include "shell/command_line.hpp"

#include <algorithm>
#include <stdexcept>

#include "os/files.hpp"
#include "os/foreground_run.hpp"
#include "os/paths.hpp"
#include "pc/keyboard.hpp"
#include "pc/screen.hpp"

namespace mql {

namespace {

CommandLine builtin(CommandLine::Verb verb, std::vector<std::string> args) {
    CommandLine c;
    c.verb = verb;
    c.args = std::move(args);
    return c;
}

std::string arg(const CommandLine& line, size_t i) {
    return i < line.args.size() ? line.args[i] : std::string();
}

os::ProgramRun done(bool ok) {
    os::ProgramRun run;
    run.status = ok ? 0 : 1;
    return run;
}

bool runCopy(const CommandLine& line) {
    std::string from = os::pathForReading(arg(line, 0));
    if (!os::isRegularFile(from)) return false;
    std::string to = arg(line, 1);
    if (to.empty()) return false;
    // COPY to NUL reads the file and keeps nothing, as on DOS.
    if (os::isNulDevice(to)) return os::readFileStart(from, 0).has_value();
    // COPY into a directory keeps the file's name.
    if (os::isDirectory(to)) {
        size_t slash = from.rfind('/');
        to = os::pathForReading(to) + "/" +
             (slash == std::string::npos ? from : from.substr(slash + 1));
    }
    return os::copyFile(from, to, line.textCopy);
}

// TYPE of a long file: its end decides what the screen shows. Typed from the
// start of a line, a stretch that runs to 24 line ends or more leaves the
// 25-row screen as the whole file would, so only that much is read.
bool runType(const CommandLine& line) {
    constexpr size_t kMostRead = size_t{16} << 20;
    for (size_t limit = size_t{64} << 10;; limit *= 4) {
        bool cut = false;
        auto bytes = os::readFileTail(arg(line, 0), limit, cut);
        if (!bytes) return false;
        if (!cut || limit >= kMostRead ||
            std::count(bytes->begin(), bytes->end(), '\n') >= pc::kScreenRows - 1) {
            if (cut && pc::cursorCol() != 1) pc::teletype("\n");
            pc::teletype(*bytes);
            // What was typed is on the terminal while it is read back, unless
            // the palette hides it: then there is nothing to see.
            const pc::TextScreen& t = pc::screen();
            if (t.palette[t.fg & 15] != t.palette[t.bg & 15]) pc::showScreen();
            return true;
        }
    }
}

} // namespace

// --- The command forms ---

CommandLine copyCommand(const std::string& from, const std::string& to, bool textCopy) {
    CommandLine c = builtin(CommandLine::Copy, {from, to});
    c.redirect.out = "NUL:";
    c.textCopy = textCopy;
    return c;
}

CommandLine delCommand(const std::string& path, bool silent) {
    CommandLine c = builtin(CommandLine::Del, {path});
    if (silent) c.redirect.out = "NUL:";
    return c;
}

CommandLine typeCommand(const std::string& file) {
    return builtin(CommandLine::Type, {file});
}

CommandLine programCommand(const std::string& program, std::vector<std::string> args,
                           os::Redirections redirect) {
    CommandLine c;
    c.verb = CommandLine::Program;
    c.program = program;
    c.args = std::move(args);
    c.redirect = std::move(redirect);
    return c;
}

std::vector<std::string> dirListing(const std::string& pattern, bool sortByName) {
    const std::string posix = os::toPosixSeparators(pattern);
    std::string dir, name = posix;
    if (size_t slash = posix.rfind('/'); slash != std::string::npos) {
        dir = slash == 0 ? "/" : posix.substr(0, slash);
        name = posix.substr(slash + 1);
    }
    if (name.empty()) name = "*";
    return os::listFiles(dir, name, sortByName);
}

// --- The shell runner ---

os::ProgramRun RunCommand(const CommandLine& line) {
    // A built-in command runs inside the program: the screen is shown when it
    // next waits, not before (an outside program's run shows it first).
    switch (line.verb) {
    case CommandLine::Copy: return done(runCopy(line));
    case CommandLine::Del: os::removeFile(arg(line, 0)); return done(true);
    case CommandLine::Type: return done(runType(line));
    case CommandLine::Program: break;
    }
    os::ProgramRun run = os::runProgram(line.program, line.args, line.redirect);
    if (run.outcome == os::ProgramRun::StartFailed)
        throw std::runtime_error("cannot start " + line.program +
                                 (run.firstErrorLine.empty() ? "" : ": " + run.firstErrorLine));
    return run;
}

namespace {

bool isLineEnd(char c) {
    return c == '\r' || c == '\n';
}

// One answer item from `pos`; `pos` is left at the start of the next item.
std::string readItem(const std::string& text, size_t& pos) {
    while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t'))
        ++pos;
    std::string item;
    if (pos < text.size() && text[pos] == '"') {
        size_t close = text.find('"', pos + 1);
        if (close == std::string::npos) close = text.size();
        item = text.substr(pos + 1, close - pos - 1);
        pos = close < text.size() ? close + 1 : close;
        // Whatever stands between the closing quote and the separator is dropped.
        while (pos < text.size() && text[pos] != ',' && !isLineEnd(text[pos]))
            ++pos;
    } else {
        size_t end = pos;
        while (end < text.size() && text[end] != ',' && !isLineEnd(text[end]))
            ++end;
        item = text.substr(pos, end - pos);
        pos = end;
    }
    if (pos < text.size()) {
        if (text[pos] == '\r' && pos + 1 < text.size() && text[pos + 1] == '\n') ++pos;
        ++pos;
    }
    return item;
}

} // namespace

std::string FirstItemOf(const std::string& text) {
    size_t pos = 0;
    return readItem(text, pos);
}

std::vector<std::string> ItemsOf(const std::string& text) {
    std::vector<std::string> items;
    for (size_t pos = 0; pos < text.size();)
        items.push_back(readItem(text, pos));
    return items;
}

std::vector<std::string> ReadItems(const std::string& path) {
    auto text = os::readWholeFile(path);
    return text ? ItemsOf(*text) : std::vector<std::string>{};
}

} // namespace mql
