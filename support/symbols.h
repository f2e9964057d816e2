// symbols.h: the symbols the module reads at run time: the host's common symbols, the few
// the engine looks up by name, and the sixteen module words.
#pragma once

#include "host/vn.h"

// The host's table of common symbols; fetched again when still empty.
vn_common_symbols *module_symbols();

// The empty symbol: no name, no file.
inline vn_symbol *empty_symbol() { return module_symbols()->s_nothing; }

// The module symbol cache: only the two slots the engine reads.
struct module_symbolcache {
    vn_symbol *name;
    vn_symbol *size;
};
extern module_symbolcache g_symcache;

// The sixteen module words, interned last by ext_main.
struct module_words {
    vn_symbol *clearclkset, *geteditbox, *penciltool, *linetool, *handtool, *selecttool,
        *contentslayer, *editbang, *range, *notename, *issigned, *embed, *linecolor, *pointcolor,
        *selectioncolor, *selectionupdated;
};
extern module_words g_words;

// Fills g_symcache (before any class is registered) and g_words (after).
void module_fill_symcache();
void module_intern_words();
