#pragma once
#include "host/program_exit.h"

// An operation got an argument outside its range.
[[noreturn]] void illegalFunctionCall();
