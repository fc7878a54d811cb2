#pragma once

#include <string>

#include "core/app_state.hpp"

namespace mql {

// The settings file read (its first 64 KiB, without a line cut in two);
// `cut` tells whether there was more. Empty when it cannot be read.
Settings ReadSettings(const std::string& file, bool* cut = nullptr);
// The value of the key, in any case, in the settings read; empty when none.
std::string LookupSetting(const std::string& key, const Settings& settings);
bool ParseYesNo(const std::string& value);
bool AskYesNo();
// The settings file, the first that exists: MARQLAB.INI in the current
// directory, in $XDG_CONFIG_HOME/marqlab/ (~/.config/marqlab/), then the
// installed default in shareDir/marqlab/. Empty when there is none.
std::string FindConfigFile(const std::string& shareDir);
// Sets configFile to the file found and reads it into settings; without one,
// the create-or-quit dialogue.
void EnsureConfigFile(AppState& s, const std::string& shareDir);

} // namespace mql
