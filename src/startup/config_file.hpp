#pragma once

#include <string>

#include "core/app_state.hpp"

namespace mql {

// The value of the key in the settings file `file`.
std::string LookupSetting(const std::string& key, const std::string& file = "marqlab.ini");
bool ParseYesNo(const std::string& value);
bool AskYesNo();
// The settings file, the first that exists: MARQLAB.INI in the current
// directory, in $XDG_CONFIG_HOME/marqlab/ (~/.config/marqlab/), then the
// installed default in shareDir/marqlab/. Empty when there is none.
std::string FindConfigFile(const std::string& shareDir);
// Sets configFile to the file found; without one, the create-or-quit dialogue.
void EnsureConfigFile(AppState& s, const std::string& shareDir);

} // namespace mql
