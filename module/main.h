// main.h: the module's entry, as the plug-in's ext_main and the tests call it.
#pragma once

// Prepares the module's symbols and registers its classes; once per process.
void grafel_main(void *reserved);
