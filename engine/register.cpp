// register.cpp: the engine operations that its message table calls in another shape than
// the engine's own.
#include "engine/register.h"

void commontable_setmessage(commontable *x, long argc, vn_atom *argv) {
    commontable_set(x, argc, argv, true);
}

void commontable_refermessage(commontable *x, vn_symbol *name) {
    commontable_refer(x, name, true, true);
}
