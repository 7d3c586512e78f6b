// Core variables: a fixed table of forced answers for the ScummVM core's
// settings instead of an option store, and the VAR lines of the log.
#pragma once

#include "contracts/libretro.h"
#include "native_host/log.h"

namespace native_host {

// The forced answer for `key` (whole text, case-sensitive), or null when the
// table has none or `key` is null. The text lives as long as the process.
const char* forcedVariable(const char* key);

// "VAR key=<key> value=<value or <null>>", cut to 500 characters.
void buildVariableLine(LogText* line, const char* key, const char* value);
void logVariable(const char* key, const char* value);

// GET_VARIABLE: writes the answer (or null) into var->value and logs it.
// Returns true when there was an answer; false, logging nothing, for a null var.
bool getVariable(RetroVariable* var);

// SET_VARIABLES: logs up to 256 declared variables between marker lines;
// nothing is kept. A null array logs nothing.
void setVariables(const RetroVariable* vars);

}  // namespace native_host
