// Placeholder until this part is built.
#include "startup/shell.hpp"

namespace mql {

// Each builder from here to programCommand ignores its arguments and returns a default
// CommandLine, so calls with different names give equal results.
CommandLine dirCommand(const std::string&, const std::string&, bool) { return {}; }
CommandLine cdCommand(const std::string&) { return {}; }
CommandLine copyCommand(const std::string&, const std::string&, bool) { return {}; }
CommandLine delCommand(const std::string&, bool) { return {}; }
CommandLine deltreeCommand(const std::string&) { return {}; }
CommandLine typeCommand(const std::string&) { return {}; }
CommandLine echoAppendCommand(const std::string&, const std::string&) { return {}; }
CommandLine programCommand(const std::string&, std::vector<std::string>, platform::Redirections, std::string) { return {}; }
// Starts no process and does not look at the line; the caller gets a default ProgramRun.
platform::ProgramRun RunCommand(const CommandLine&) { return {}; }
// The path is not opened, so the answer is an empty string whether or not the file exists.
std::string ReadFirstItem(const std::string&) { return {}; }
std::vector<std::string> ReadItems(const std::string&) { return {}; }
std::string ProbeFile(const AppState&, const std::string&) { return {}; }
std::string CaptureCurrentDirectory(const AppState&) { return {}; }
std::string QueryFiglet(const AppState&, const std::string&) { return {}; }
// Leaves the AppState untouched, workspaceDir included, and makes no directory.
void PrepareWorkspace(AppState&) {}
void RemoveWorkspace(const AppState&) {}

} // namespace mql
