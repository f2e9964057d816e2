// forms.cpp: message table entries whose argument form disagrees with the handler. Built with
// -DCASE=N by the compile checks in tests/CMakeLists.txt: case 0 agrees and compiles; every
// other case must be refused by the compiler with the form check's message.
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

using eng = commontable_owner<rec, &rec::t>;

void add(vn_class *c) {
    const reg_message messages[] = {
#if CASE == 0
        reg_message_of<rec_int>("int"),
        reg_message_of<rec_read, reg_form::optsym>("read"),
        reg_message_of<rec_notify, reg_form::host>("notify"),
        eng::message(CT_MSG_SETBITS),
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
#endif
    };
    reg_add_messages(c, messages);
}
