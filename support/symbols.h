// symbols.h: the symbols the module reads at run time: the host's table of common symbols,
// and the module's own words, each interned once by ext_main before any class is registered.
#pragma once

#include "host/vn.h"

// The host's table of common symbols; fetched again when still empty.
vn_common_symbols *module_symbols();

// The empty symbol: no name, no file.
inline vn_symbol *empty_symbol() { return module_symbols()->s_nothing; }

// Every word the module looks up, sends or stores by name: slot, text.
#define MODULE_WORDS(X)                                                                        \
    /* attributes and dictionary entries */                                                    \
    X(name, "name")                                                                            \
    X(size, "size")                                                                            \
    X(range, "range")                                                                          \
    X(notename, "notename")                                                                    \
    X(issigned, "signed")                                                                      \
    X(embed, "embed")                                                                          \
    X(patching_rect, "patching_rect")                                                          \
    X(table_data, "table_data")                                                                \
    X(editor_rect, "editor_rect")                                                              \
    X(showeditor, "showeditor")                                                                \
    X(tool, "tool")                                                                            \
    X(bgcolor, "bgcolor")                                                                      \
    X(textcolor, "textcolor")                                                                  \
    X(pointcolor, "pointcolor")                                                                \
    X(selectioncolor, "selectioncolor")                                                        \
    X(linecolor, "linecolor")                                                                  \
    /* messages and notifications */                                                           \
    X(penciltool, "penciltool")                                                                \
    X(selecttool, "selecttool")                                                                \
    X(linetool, "linetool")                                                                    \
    X(handtool, "handtool")                                                                    \
    X(zoom_in, "zoom_in")                                                                      \
    X(zoom_out, "zoom_out")                                                                    \
    X(length, "length")                                                                        \
    X(copy, "copy")                                                                            \
    X(clr, "clr")                                                                              \
    X(open, "open")                                                                            \
    X(attachtable, "attachtable")                                                              \
    X(window, "window")                                                                        \
    X(getsaverect, "getsaverect")                                                              \
    X(commandupdate, "commandupdate")                                                          \
    X(editbang, "editbang")                                                                    \
    X(selectionupdated, "selectionupdated")                                                    \
    X(historyupdated, "historyupdated")                                                        \
    X(importmsg, "import")                                                                     \
    X(importcolumn, "importcolumn")                                                            \
    /* classes, bindings and class data */                                                     \
    X(tabledata, "tabledata")                                                                  \
    X(tablewindow, "tablewindow")                                                              \
    X(lasttable, "#T")                                                                         \
    X(untitled, "Untitled")                                                                    \
    X(sticky_attr, "sticky_attr")                                                              \
    X(category, "category")                                                                    \
    X(legacydefaults, "legacydefaults")                                                        \
    /* message arguments */                                                                    \
    X(csv, "csv")

// Turns one entry of the word list into a member declaration. The text argument is unused here,
// because only MODULE_WORD_INTERN in symbols.cpp needs it: X(issigned, "signed") gives vn_symbol
// *issigned; in the struct and g_words.issigned = gensym("signed"); in module_intern_words. A
// slot's name may thus differ from its text, and has to where the text cannot be a member name, as
// with the keyword signed or "#T".
#define MODULE_WORD_SLOT(slot, text) vn_symbol *slot;
// Holds one symbol pointer for each entry of MODULE_WORDS, in the order of the list. The same list
// declares the slots and fills them, so a new word takes one new X line and nothing else, and no
// slot can be declared without also being interned. Slot names must differ from one another, since
// a repeated one would declare the same member twice and stop the build.
struct module_words {
    // The macro supplies the semicolon of each member, so none follows the list here. The whole
    // list is one logical line joined by backslashes, which is why its inner headings are block
    // comments: a line comment there would swallow every entry after it. For the same reason each
    // line but the last must end in its backslash.
    MODULE_WORDS(MODULE_WORD_SLOT)
};
#undef MODULE_WORD_SLOT
// Defined at namespace scope in symbols.cpp without an initializer, so each slot starts out null
// and stays null until module_intern_words has run. Code reached earlier would match no message in
// a comparison such as msg == g_words.editbang, and would follow a null pointer in one such as
// g_words.lasttable->s_thing. Words are compared by pointer, not by their characters.
extern module_words g_words;

// Interns every word into its slot; the entry calls it before registering any class.
void module_intern_words();
