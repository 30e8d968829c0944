#pragma once
#include "host/cp437.h"
