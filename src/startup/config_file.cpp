// Placeholder until this part is built.
#include "startup/config_file.hpp"

namespace mql {

std::string LookupSetting(const std::string&) { return {}; }
bool ParseYesNo(const std::string&) { return true; }
bool AskYesNo() { return false; }
void EnsureConfigFile(AppState&) {}

} // namespace mql
