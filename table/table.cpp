// table.cpp: the `table` box: creation from typed text and from the saved box dictionary, the
// editor window it owns, renaming, notifications, saving, and the class registration.
#include "table/table.h"

#include "table/tablewindow.h"

#include "module/module.h"

#include <algorithm>
#include <climits>
#include <cstddef>

namespace {

vn_symbol *empty_symbol() { return module_symbols()->s_nothing; }

// The symbol every table box binds itself to as it is created; other host objects read it to
// reach the box made last.
vn_symbol *last_table_symbol() { return gensym("#T"); }

short short_count(long argc) { return static_cast<short>(std::clamp<long>(argc, 0, SHRT_MAX)); }

int32_t clamp32(vn_int v) {
    return static_cast<int32_t>(std::clamp<vn_int>(v, INT32_MIN, INT32_MAX));
}

// Engine operations as box methods: the box's record in place of the engine's.
template <auto F>
struct eng;
template <class R, class... A, R (*F)(commontable *, A...)>
struct eng<F> {
    static R call(table *x, A... a) { return F(&x->t, a...); }
};
// List forms: the host passes the selector first; the engine does not want it.
template <void (*F)(commontable *, long, vn_atom *)>
void eng_list(table *x, vn_symbol *, long argc, vn_atom *argv) {
    F(&x->t, argc, argv);
}

template <vn_err (*G)(commontable *, long *, vn_atom **)>
vn_err attr_get(vn_object *x, vn_object *, long *argc, vn_atom **argv) {
    return G(&reinterpret_cast<table *>(x)->t, argc, argv);
}
template <vn_err (*S)(commontable *, long, vn_atom *)>
vn_err attr_set(vn_object *x, vn_object *, long argc, vn_atom *argv) {
    return S(&reinterpret_cast<table *>(x)->t, argc, argv);
}
vn_err attr_settabledata(vn_object *x, vn_object *, long argc, vn_atom *argv) {
    commontable_settabledata(&reinterpret_cast<table *>(x)->t, argc, argv);
    return VN_ERR_NONE;
}

void table_set(table *x, vn_symbol *, long argc, vn_atom *argv) {
    commontable_set(&x->t, argc, argv, true);
}
void table_flags(table *, vn_symbol *, long, vn_atom *) {}
void table_preset(table *x) { commontable_preset(&x->t); }
void table_clearclkset(table *x) { x->t.redrawpending = 0; }
vn_object *table_geteditbox(table *x) { return x->t.editbox; }
vn_outlet *table_geteditbang(table *x) { return x->t.bangoutlet; }

void deferred_dblclick(vn_object *x, vn_symbol *, long, vn_atom *) {
    table_dblclick(reinterpret_cast<table *>(x));
}
void deferred_closeeditor(vn_object *x, vn_symbol *, long, vn_atom *) {
    table_closeeditor(reinterpret_cast<table *>(x));
}

// Reads the entries a saved box left in its dictionary; the entries win over the arguments.
void restore_from_dictionary(table *x, vn_dictionary *d) {
    long argc = 0;
    vn_atom *argv = nullptr;
    if (dictionary_getatoms(d, gensym("table_data"), &argc, &argv) == VN_ERR_NONE && argc >= 1 &&
        argv)
        commontable_settabledata(&x->t, argc, argv);
    argc = 0;
    argv = nullptr;
    if (dictionary_getatoms(d, gensym("editor_rect"), &argc, &argv) == VN_ERR_NONE && argc == 4 &&
        argv) {
        for (int i = 0; i < 4; ++i) x->t.editorrect[i] = clamp32(atom_getlong(argv + i));
    }
    vn_int v = 0;
    if (dictionary_getlong(d, gensym("showeditor"), &v) == VN_ERR_NONE)
        x->t.editoronload = static_cast<uint8_t>(v);
    if (dictionary_getlong(d, g_words.embed, &v) == VN_ERR_NONE)
        x->t.embed = static_cast<uint8_t>(v);
}

}  // namespace

// [SECTION] creation and freeing

void *table_new(vn_symbol *, long argc, vn_atom *argv) {
    auto *x = reinterpret_cast<table *>(object_alloc(g_table_class));
    if (!x) return nullptr;
    x->t.owner = &x->t_ob;
    x->editor = nullptr;
    commontable_new(&x->t, argc, argv);
    if (!x->t.store) {
        // Out of memory even for a private table (the engine said so): a box without a
        // table would answer nothing sensibly, so it is not made.
        object_free(&x->t_ob);
        return nullptr;
    }
    x->t.editbox = nullptr;
    x->t.attrowner = &x->t_ob;
    // Bound only while the host restores a saved patcher.
    if (vn_object *d = module_symbols()->s_dictionary->s_thing)
        restore_from_dictionary(x, reinterpret_cast<vn_dictionary *>(d));
    last_table_symbol()->s_thing = &x->t_ob;
    if (x->t.editoronload) table_dblclick(x);
    return x;
}

void table_free(table *x) {
    if (x->editor) tablewindow_close(x->editor);
    x->editor = nullptr;
    // Whoever reads "#T" later must not reach a freed box.
    vn_symbol *last = last_table_symbol();
    if (last->s_thing == &x->t_ob) last->s_thing = nullptr;
    commontable_free(&x->t);
}

// [SECTION] the editor window

void table_dblclick(table *x) {
    if (!x->editor) x->editor = tablewindow_create(x);
    if (x->editor) tablewindow_show(x->editor);
}

void table_closeeditor(table *x) {
    if (!x->editor) return;
    tablewindow_close(x->editor);
    x->editor = nullptr;
}

void table_open(table *x) { defer(&x->t_ob, deferred_dblclick, empty_symbol(), 0, nullptr); }

void table_wclose(table *x) { defer(&x->t_ob, deferred_closeeditor, empty_symbol(), 0, nullptr); }

void table_updateeditor(table *x, vn_symbol *name) {
    if (!x->editor || x->t.store->name != name) return;  // the rebinding did not take place
    tablewindow_follow(x->editor, name, x->t.store);
}

// [SECTION] names and ranges

void table_retype(table *x, vn_symbol *, long argc, vn_atom *argv) {
    short n = short_count(argc);
    long lead = attr_args_offset(n, argv);
    vn_symbol *name = empty_symbol();
    int32_t range = 0;
    if (lead >= 1) {
        if (atom_gettype(argv) == VN_ATOM_INT) {
            range = std::max<int32_t>(1, commontable_low32(atom_getlong(argv)));
            if (lead >= 2 && atom_gettype(argv + 1) == VN_ATOM_SYM) name = atom_getsym(argv + 1);
        } else if (atom_gettype(argv) == VN_ATOM_SYM) {
            name = atom_getsym(argv);
        }
        if (range) x->t.store->range = range;
    }
    if (name != empty_symbol() && name != x->t.store->name) {
        vn_atom a;
        atom_setsym(&a, name);
        object_attr_setvalueof(&x->t_ob, g_symcache.name, 1, &a);
    }
    attr_args_process(&x->t_ob, n, argv);
}

void table_refer(table *x, vn_symbol *name) {
    commontable_refer(&x->t, name, true, true);
    table_updateeditor(x, name);
}

vn_err table_setname(table *x, vn_object *, long argc, vn_atom *argv) {
    if (argc < 1 || !argv) return VN_ERR_NONE;
    vn_symbol *name = atom_getsym(argv);
    commontable_setname(&x->t, argc, argv);
    table_updateeditor(x, name);
    return VN_ERR_NONE;
}

void table_tabrange(table *x, vn_int n) {
    // The same rule as the range attribute: at least 2, then the views refresh.
    vn_atom a;
    atom_setlong(&a, n);
    commontable_setrange(&x->t, 1, &a);
}

// [SECTION] host calls

vn_err table_notify(table *x, vn_symbol *, vn_symbol *msg, vn_object *sender, void *) {
    if (msg == module_symbols()->s_modified) return commontable_notify(&x->t, sender, msg);
    if (msg == g_words.editbang && x->t.bangoutlet) outlet_bang(x->t.bangoutlet);
    return VN_ERR_NONE;
}

vn_object *table_getdata(table *x) { return &x->t.store->t_ob; }

// [SECTION] persistence

void table_appendtodictionary(table *x, vn_dictionary *d) {
    if (x->t.embed) commontable_appendtodictionary(&x->t, d);
    dictionary_appendlong(d, gensym("showeditor"), x->editor ? 1 : 0);
    dictionary_appendlong(d, gensym("embed"), x->t.embed);
    vn_atom rect[4];
    double open[4];
    bool shown = x->editor && tablewindow_getrect(x->editor, open);
    for (int i = 0; i < 4; ++i) atom_setfloat(rect + i, shown ? open[i] : x->t.editorrect[i]);
    dictionary_appendatoms(d, gensym("editor_rect"), 4, rect);
}

vn_err table_getvalueof(table *x, long *argc, vn_atom **argv) {
    return commontable_getvalueof(&x->t, argc, argv);
}

vn_err table_setvalueof(table *x, long argc, vn_atom *argv) {
    vn_err err = commontable_setvalueof(&x->t, argc, argv);
    object_notify(&x->t.store->t_ob, module_symbols()->s_values_restored, nullptr);
    return err;
}

// [SECTION] registration

void table_classinit() {
    vn_common_symbols *cs = module_symbols();
    vn_class *c = class_new("table", reinterpret_cast<vn_method>(&table_new),
                            &module_thunk<table_free>::call, sizeof(table), nullptr, 0,
                            VN_ARG_GIMME, VN_ARG_END);
    class_setflags(c, VN_CLASS_FLAG_OWNATTRARGS);

    constexpr int L = VN_ARG_LONG, F = VN_ARG_FLOAT, G = VN_ARG_GIMME, C = VN_ARG_CANT,
                  S = VN_ARG_SYM, DS = VN_ARG_DEFSYM, E = VN_ARG_END;
    struct entry {
        const char *name;
        vn_method fn;
        int forms[4];
    };
    const entry methods[] = {
        {"int", module_method<&eng<commontable_int>::call>(), {L, E}},
        {"float", module_method<&eng<commontable_float>::call>(), {F, E}},
        {"inv", module_method<&eng<commontable_inv>::call>(), {L, E}},
        {"quantile", module_method<&eng<commontable_quantile>::call>(), {L, E}},
        {"fquantile", module_method<&eng<commontable_fquantile>::call>(), {F, E}},
        {"bang", module_method<&eng<commontable_bang>::call>(), {E}},
        {"table", module_method<table_retype>(), {G, E}},
        {"sum", module_method<&eng<commontable_sum>::call>(), {E}},
        {"set", module_method<table_set>(), {G, E}},
        {"clear", module_method<&eng<commontable_clear>::call>(), {E}},
        {"const", module_method<&eng<commontable_const>::call>(), {L, E}},
        {"dblclick", module_method<table_dblclick>(), {C, E}},
        {"open", module_method<table_open>(), {E}},
        {"wclose", module_method<table_wclose>(), {E}},
        {"in1", module_method<&eng<commontable_in1>::call>(), {L, E}},
        {"length", module_method<&eng<commontable_length>::call>(), {E}},
        {"next", module_method<&eng<commontable_next>::call>(), {E}},
        {"goto", module_method<&eng<commontable_goto>::call>(), {L, E}},
        {"prev", module_method<&eng<commontable_prev>::call>(), {E}},
        {"max", module_method<&eng<commontable_max>::call>(), {E}},
        {"list", module_method<&eng_list<commontable_list>>(), {G, E}},
        {"min", module_method<&eng<commontable_min>::call>(), {E}},
        {"dump", module_method<&eng_list<commontable_dump>>(), {G, E}},
        {"setbits", module_method<&eng<commontable_setbits>::call>(), {L, L, L, L}},
        {"getbits", module_method<&eng<commontable_getbits>::call>(), {L, L, L, E}},
        {"read", module_method<&eng<commontable_deferread>::call>(), {DS, E}},
        {"write", module_method<&eng<commontable_deferwrite>::call>(), {DS, E}},
        {"load", module_method<&eng<commontable_load>::call>(), {E}},
        {"normal", module_method<&eng<commontable_normal>::call>(), {E}},
        {"send", module_method<&eng_list<commontable_send>>(), {G, E}},
        {"preset", module_method<table_preset>(), {E}},
        {"refer", module_method<table_refer>(), {S, E}},
        {"cancel", module_method<&eng<commontable_cancel>::call>(), {E}},
        {"flags", module_method<table_flags>(), {G, E}},
        {"getvalueof", module_method<table_getvalueof>(), {C, E}},
        {"setvalueof", module_method<table_setvalueof>(), {C, E}},
        {"assist", module_method<&eng<commontable_assist>::call>(), {C, E}},
        {"notify", module_method<table_notify>(), {C, E}},
        {"getdata", module_method<table_getdata>(), {C, E}},
        {"appendtodictionary", module_method<table_appendtodictionary>(), {C, E}},
        {"clearclkset", module_method<table_clearclkset>(), {C, E}},
        {"geteditbox", module_method<table_geteditbox>(), {C, E}},
        {"geteditbang", module_method<table_geteditbang>(), {C, E}},
        {"inletinfo", module_method<&eng<commontable_inletinfo>::call>(), {C, E}},
        {"tabrange", module_method<table_tabrange>(), {L, E}},
        {"fileusage", module_method<&eng<commontable_fileusage>::call>(), {C, E}},
    };
    for (const entry &m : methods)
        class_addmethod(c, m.fn, m.name, m.forms[0], m.forms[1], m.forms[2], m.forms[3], E);

    vn_hashtab *registry = class_extra_lookup(c, cs->s_methods);
    auto method_property = [&](const char *msg, const char *prop, vn_symbol *type,
                               const char *value) {
        vn_object *m = nullptr;
        if (registry && hashtab_lookup(registry, gensym(msg), &m) == VN_ERR_NONE && m)
            object_addattr_parse(m, prop, type, 0, value);
    };
    method_property("table", "undocumented", cs->s_long, "1");
    method_property("tabrange", "undocumented", cs->s_long, "1");
    method_property("dblclick", "label", cs->s_sym, "Edit");

    const long engine = static_cast<long>(offsetof(table, t));
    class_addattr(c, attr_offset_new("embed", cs->s_char, 0, nullptr, nullptr,
                                     engine + static_cast<long>(offsetof(commontable, embed))));
    class_addattr(c, attr_offset_new("showeditor", cs->s_char, 0, nullptr, nullptr,
                                     static_cast<long>(offsetof(table, showeditor))));
    class_addattr(c, attribute_new("notename", cs->s_char, 0, attr_get<commontable_getnotename>,
                                   attr_set<commontable_setnotename>));
    class_addattr(c, attribute_new("signed", cs->s_char, 0, attr_get<commontable_getsigned>,
                                   attr_set<commontable_setsigned>));
    class_addattr(c, attribute_new("setresizes", cs->s_char, 0,
                                   attr_get<commontable_getsetresizes>,
                                   attr_set<commontable_setsetresizes>));
    class_addattr(c, attribute_new("table_data", cs->s_atom,
                                   VN_ATTR_GET_OPAQUE | VN_ATTR_GET_OPAQUE_USER, nullptr,
                                   attr_settabledata));
    class_addattr(c, attribute_new("size", cs->s_long, 0, attr_get<commontable_getsize>,
                                   attr_set<commontable_setsize>));
    class_addattr(c, attribute_new("range", cs->s_long, 0, attr_get<commontable_getrange>,
                                   attr_set<commontable_setrange>));
    class_addattr(c, attribute_new("name", cs->s_sym, 0, attr_get<commontable_getname>,
                                   &module_thunk<table_setname>::call));
    class_addattr(c, attribute_new("filename", cs->s_sym, 0, attr_get<commontable_getfilename>,
                                   attr_set<commontable_setfilename>));

    // Each attribute's properties in the order they are listed for it. Labels go through the
    // host's translation; styles are words; the rest are parsed as numbers.
    enum kind { NUMBER, WORD, LABEL };
    struct property {
        const char *attr, *prop;
        kind k;
        const char *value;
    };
    const property properties[] = {
        {"embed", "default", NUMBER, "1"},
        {"embed", "save", NUMBER, "1"},
        {"embed", "style", WORD, "onoff"},
        {"embed", "label", LABEL, "Save Data With Patcher"},
        {"showeditor", "default", NUMBER, "1"},
        {"showeditor", "save", NUMBER, "1"},
        {"showeditor", "invisible", NUMBER, "1"},
        {"notename", "default", NUMBER, "0"},
        {"notename", "save", NUMBER, "1"},
        {"notename", "paint", NUMBER, "1"},
        {"notename", "style", WORD, "onoff"},
        {"notename", "label", LABEL, "Note Name Legend"},
        {"signed", "default", NUMBER, "0"},
        {"signed", "save", NUMBER, "1"},
        {"signed", "paint", NUMBER, "1"},
        {"signed", "style", WORD, "onoff"},
        {"signed", "label", LABEL, "Signed Values"},
        {"setresizes", "default", NUMBER, "0"},
        {"setresizes", "save", NUMBER, "1"},
        {"setresizes", "style", WORD, "onoff"},
        {"setresizes", "label", LABEL, "set Message Resizes Table"},
        {"table_data", "invisible", NUMBER, "1"},
        {"size", "save", NUMBER, "1"},
        {"size", "label", LABEL, "Table Size"},
        {"range", "save", NUMBER, "1"},
        {"range", "label", LABEL, "Table Range"},
        {"name", "save", NUMBER, "1"},
        {"name", "label", LABEL, "Table Name"},
        {"filename", "style", WORD, "file"},
        {"filename", "label", LABEL, "Table Data File"},
        {"filename", "invisible", NUMBER, "1"},
    };
    for (const property &p : properties) {
        switch (p.k) {
        case NUMBER: class_attr_addattr_parse(c, p.attr, p.prop, cs->s_long, 0, p.value); break;
        case WORD: class_attr_addattr_parse(c, p.attr, p.prop, cs->s_sym, 0, p.value); break;
        case LABEL:
            class_attr_addattr_format(c, p.attr, p.prop, cs->s_sym, 0, "s", gensym_tr(p.value));
            break;
        }
    }

    class_register(cs->s_box, c);
    g_table_class = c;
}
