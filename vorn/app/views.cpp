// views.cpp: the script commands of views and windows.
#include "vorn/app/commands.h"

#include <cstdio>

namespace vorn {

void cmd_dblclick(Line &l) {
    if (l.args.size() != 1) return l.usage("dblclick NAME");
    Box *b = l.box(0);
    if (!b) return;
    vn_method m = object_getmethod(b->inner, gensym("dblclick"));
    if (!m) return l.error("%s does not answer a double-click", l.text(0).c_str());
    // The looked-up method has a generic type; a dblclick handler must take just the inner object
    // and return nothing, or this cast call is undefined.
    reinterpret_cast<void (*)(vn_object *)>(m)(b->inner);
}

void cmd_redraws(Line &l) {
    if (l.args.size() != 1) return l.usage("redraws NAME");
    if (Box *b = l.box(0)) std::printf("%s.redraws: %ld\n", l.text(0).c_str(), box_redraw_count(b->inner));
}

// Names the command from the line itself, so one handler can serve several commands; arguments are
// ignored.
void cmd_later(Line &l) { l.error("%s is not available yet", l.command.c_str()); }

}  // namespace vorn
