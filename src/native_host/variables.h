// Core variables: a fixed table of forced answers for the ScummVM core's
// settings, the values the launcher chose for the options the core declared,
// and the VAR lines of the log. A key the launcher never set and the table
// does not force is answered with null, so the core keeps its own default.
#pragma once

#include <string_view>
#include <vector>

#include "contracts/core_option.h"
#include "contracts/libretro.h"
#include "native_host/log.h"

namespace native_host {

// The forced answer for `key` (whole text, case-sensitive), or null when the
// table has none or `key` is null. The text lives as long as the process.
const char* forcedVariable(const char* key);

// "VAR key=<key> value=<value or <null>>", cut to 500 characters.
void buildVariableLine(LogText* line, const char* key, const char* value);
void logVariable(const char* key, const char* value);

// GET_VARIABLE: writes the answer (the forced one, else the launcher's, else
// null) into var->value and logs it. Returns true when there was an answer;
// false, logging nothing, for a null var.
bool getVariable(RetroVariable* var);

// SET_VARIABLES: logs up to 256 declared variables between marker lines and
// takes them as the core's declaration. A null array does neither.
void setVariables(const RetroVariable* vars);

// The core's declaration becomes the one the launcher sees; start-up values
// it settles are applied or refused ("refused" messages).
void takeDeclaration(std::vector<CoreOption> options);

// GET_VARIABLE_UPDATE: whether the launcher changed a value since the core
// last asked; asking clears it.
bool takeVariableUpdate();

// The launcher's start-up values, settled when the core declares its options.
void setStartupOptions(std::vector<OptionRequest> requests);

// Refuses the start-up values whose key no declaration has named.
void refuseUndeclaredStartupOptions();

// OPTIONS: one "option" message per declared option, in order, then "options".
void listOptions();

// OPTION KEY VALUE: applies a value the core listed ("option_set"), answers
// the forced value for a key the table forces (nothing changes), or refuses.
void applyOptionRequest(const OptionRequest& request);

}  // namespace native_host
