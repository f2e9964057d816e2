// symbols.cpp: the module's symbols, filled by the entry and read afterwards.
#include "support/symbols.h"

module_symbolcache g_symcache;
module_words g_words;

static vn_common_symbols *s_common;

vn_common_symbols *module_symbols() {
    if (!s_common) s_common = common_symbols_gettable();
    return s_common;
}

void module_fill_symcache() {
    g_symcache.name = gensym("name");
    g_symcache.size = gensym("size");
}

void module_intern_words() {
    g_words.clearclkset = gensym("clearclkset");
    g_words.geteditbox = gensym("geteditbox");
    g_words.penciltool = gensym("penciltool");
    g_words.linetool = gensym("linetool");
    g_words.handtool = gensym("handtool");
    g_words.selecttool = gensym("selecttool");
    g_words.contentslayer = gensym("contentslayer");
    g_words.editbang = gensym("editbang");
    g_words.range = gensym("range");
    g_words.notename = gensym("notename");
    g_words.issigned = gensym("signed");
    g_words.embed = gensym("embed");
    g_words.linecolor = gensym("linecolor");
    g_words.pointcolor = gensym("pointcolor");
    g_words.selectioncolor = gensym("selectioncolor");
    g_words.selectionupdated = gensym("selectionupdated");
}
