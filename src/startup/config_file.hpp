#pragma once

#include <string>

#include "mainscreen/app_state.hpp"

namespace mql {

std::string LookupSetting(const std::string& key);
bool ParseYesNo(const std::string& value);
bool AskYesNo();
void EnsureConfigFile(AppState& s);

} // namespace mql
