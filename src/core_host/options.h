// The core option store: one chosen value per option key, answered on
// GET_VARIABLE. Guarded by its own lock, so a core may ask from any thread.
// It also keeps the latest declaration for the launcher, who lists it
// (OPTIONS) and chooses values (OPTION, --option at start-up).
#pragma once

#include <string>
#include <vector>

#include "contracts/core_option.h"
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

// GET_VARIABLE_UPDATE: writes whether the launcher changed a value since the
// core last asked, and clears that; false for null data.
bool getVariableUpdate(void* data);

// The core's function to call after the launcher changed a value (null: none).
// Frame thread.
void setOptionsChangedCallback(RetroCoreOptionsUpdateDisplayFn callback);

// The launcher's start-up values, checked when the core declares its options:
// listed values apply from the declaration on, others are refused then.
void setStartupOptions(std::vector<OptionRequest> requests);

// Refuses the start-up values whose key no declaration has named. Called once
// the content is loaded.
void refuseUndeclaredStartupOptions();

// OPTIONS: one "option" message per option of the latest declaration, in its
// order, then "options" with the count. Frame thread.
void listOptions();

// OPTION: a value the core listed for a declared key becomes the key's value,
// answered "option_set"; the next GET_VARIABLE_UPDATE says so, and the core's
// options-changed function, when it gave one, is called. Anything else is
// answered "refused" and changes nothing. Frame thread, between frames.
void applyOptionRequest(const OptionRequest& request);

// Forgets every option and frees every copy, for tests and fuzzing that run
// many stores in one process. Pointers handed out before are dangling after.
void clearOptions();

}  // namespace core_host
