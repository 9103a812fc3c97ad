// The program binding of the macro runner.

#include "macro/macrohost.h"
