#pragma once

#include <string>

#include "core/app_state.hpp"

namespace mql {

std::string LookupSetting(const std::string& key);
bool ParseYesNo(const std::string& value);
bool AskYesNo();
void EnsureConfigFile(AppState& s);

} // namespace mql
