// register.cpp: the engine operations that its message table calls in another shape than
// the engine's own.
#include "engine/register.h"

#include "support/symbols.h"

void commontable_setmessage(commontable *x, long argc, vn_atom *argv) {
    commontable_set(x, argc, argv, true);
}

void commontable_refermessage(commontable *x, vn_symbol *name) {
    commontable_refer(x, name, true, true);
}

vn_err commontable_setvalueofmessage(commontable *x, long argc, vn_atom *argv) {
    vn_err e = commontable_setvalueof(x, argc, argv);
    object_notify(&x->store->t_ob, module_symbols()->s_values_restored, nullptr);
    return e;
}

void commontable_clearclkset(commontable *x) { x->redrawpending = 0; }
vn_object *commontable_geteditbox(commontable *x) { return x->editbox; }
vn_outlet *commontable_geteditbang(commontable *x) { return x->bangoutlet; }
