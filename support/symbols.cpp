// symbols.cpp: the module's symbols, filled by the entry and read afterwards.
#include "support/symbols.h"

module_words g_words;

static vn_common_symbols *s_common;

vn_common_symbols *module_symbols() {
    if (!s_common) s_common = common_symbols_gettable();
    return s_common;
}

void module_intern_words() {
#define MODULE_WORD_INTERN(slot, text) g_words.slot = gensym(text);
    MODULE_WORDS(MODULE_WORD_INTERN)
#undef MODULE_WORD_INTERN
}
