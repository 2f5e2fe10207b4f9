#pragma once
// Init, HandleMessage and Main are declared in platform/platform.h, which
// calls them by name; this unit defines them.
#include "platform/platform.h"
