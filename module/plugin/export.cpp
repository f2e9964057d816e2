// The plug-in's one exported symbol; everything else of the module stays hidden.
#include "module/main.h"

extern "C" VN_EXPORT void ext_main(void *reserved) {
    grafel_main(reserved);
}
