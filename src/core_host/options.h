// The core option store: one chosen value per option key, answered on
// GET_VARIABLE. Guarded by its own lock, so a core may ask from any thread.
#pragma once

#include <string>

#include "contracts/libretro.h"

namespace core_host {

// Sets a key's value and its C-string copy. Copies handed out earlier stay
// readable until the process ends; equal values share one copy.
void setOptionValue(const std::string& key, const std::string& value);

// Registrations (legacy, first and second form); null registers nothing.
void parseLegacyVariables(const RetroVariable* variables);
void parseCoreOptions(const RetroCoreOptionDefinition* definitions);
void parseCoreOptionsV2(const RetroCoreOptionsV2* options);

// GET_VARIABLE: writes the value's address (or null for an unknown key) and
// answers whether the key is known; false for null data.
bool getVariable(RetroVariable* variable);

// Command 70: stores the record's pair when key and value are both non-empty.
bool setVariable(const RetroVariable* variable);

// Forgets every option and frees every copy, for tests and fuzzing that run
// many stores in one process. Pointers handed out before are dangling after.
void clearOptions();

}  // namespace core_host
