#pragma once
// The option box of a running command lives with the main frame's dialogs.
#include "frame/commandoptiondialog.h"
