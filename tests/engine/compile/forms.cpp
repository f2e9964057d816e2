// forms.cpp: message table entries whose argument form disagrees with the handler. Built with
// -DCASE=N by the compile checks in tests/CMakeLists.txt: case 0 agrees and compiles; every
// other case must be refused by the compiler with the form check's message (cases 1 to 5) or
// the method type check's (cases 6 to 12).
#include "engine/register.h"

struct rec {
    vn_object ob;
    commontable t;
};
void rec_int(rec *, vn_int);
void rec_read(rec *, vn_symbol *);
vn_err rec_answer(rec *, vn_int);
void rec_notify(rec *, vn_symbol *, vn_symbol *, vn_object *, void *);
void rec_floats(rec *, double, double);
vn_err rec_notifyerr(rec *, vn_symbol *, vn_symbol *, vn_object *, void *);
void rec_paint(rec *, vn_object *);
long rec_key(rec *, vn_object *, long, long, long);
long rec_keyfilter(rec *, vn_object *, long *, long *, long *);
vn_err rec_gettext(rec *, vn_handle, int);
long rec_canzoom(rec *);
void rec_inletinfo(rec *, void *, long, long *);
void rec_deftype(rec *, long *);

using eng = commontable_owner<rec, &rec::t>;

void add(vn_class *c) {
    const reg_message messages[] = {
#if CASE == 0
        reg_message_of<rec_int>("int"),
        reg_message_of<rec_read, reg_form::optsym>("read"),
        reg_message_of<rec_notify, reg_form::host>("notify"),
        eng::message(CT_MSG_SETBITS),
        reg_method_of<rec_notifyerr, vn_notify_fn>("notify"),
        reg_method_of<rec_paint, vn_paint_fn>("paint"),
        reg_method_of<rec_key, vn_key_fn>("key"),
        reg_method_of<rec_keyfilter, vn_keyfilter_fn>("keyfilter"),
        eng::message(CT_MSG_GETVALUEOF),
        eng::message(CT_MSG_ASSIST),
        eng::message(CT_MSG_GETEDITBOX),
        reg_method_of<rec_canzoom, vn_canzoom_fn>("canzoomout"),
#elif CASE == 1
        reg_message_of<rec_int, reg_form::optsym>("read"),  // an integer, not a symbol
#elif CASE == 2
        reg_message_of<rec_answer>("int"),  // a message handler answers nothing
#elif CASE == 3
        reg_message_of<rec_notify>("notify"),  // no message form: only code calls it
#elif CASE == 4
        reg_message_of<rec_floats>("pair"),  // the host has no form for two floats
#elif CASE == 5
        reg_message_of<rec_read, reg_form::optlong>("goto"),  // a symbol, not an integer
#elif CASE == 6
        reg_method_of<rec_notify, vn_notify_fn>("notify"),  // answers nothing, not a vn_err
#elif CASE == 7
        reg_method_of<rec_key, vn_keyfilter_fn>("keyfilter"),  // the key by value, not in cells
#elif CASE == 8
        reg_method_of<rec_paint, vn_mouse_fn>("mousedown"),  // no point, no modifiers
#elif CASE == 9
        reg_method_of<rec_gettext, vn_clipboard_gettext_fn>("gettext"),  // an int, not a long
#elif CASE == 10
        reg_method_of<rec_canzoom, vn_geteditbox_fn>("geteditbox"),  // a number, not the box
#elif CASE == 11
        reg_method_of<rec_inletinfo, vn_inletinfo_fn>("inletinfo"),  // a long cell, not a char
#elif CASE == 12
        reg_method_of<rec_deftype, vn_getdeftype_fn>("getdeftype"),  // a long, not a type code
#endif
    };
    reg_add_messages(c, messages);
}
