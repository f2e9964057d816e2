// uitest_main.cpp: the entry of the test module as vorn loads it.
#include "tests/ui/uimodule.h"

extern "C" VN_EXPORT void ext_main(void *) { uitest_register(); }
