// The child-process layer lives in the launch library; tests include it under
// this name too.
#pragma once

#include "launch/child_process.h"
