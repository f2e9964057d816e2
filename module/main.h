// main.h: the module's entry, as the plug-in's ext_main and the tests call it.
#pragma once

#include "host/vn_types.h"  // VN_EXPORT, for the plug-in's entry

// Prepares the module's symbols and registers its classes; once per process.
void grafel_main(void *reserved);
