// methods.cpp: adding a class's message, attribute and property tables.
#include "support/methods.h"

#include "support/symbols.h"

void reg_add_messages(vn_class *c, std::span<const reg_message> messages) {
    for (const reg_message &m : messages)
        class_addmethod(c, m.fn, m.name, m.forms[0], m.forms[1], m.forms[2], m.forms[3],
                        VN_ARG_END);
}

vn_err reg_add_attr(vn_class *c, const reg_attr &a) {
    vn_symbol *type = module_symbols()->*a.type;
    vn_object *attr = a.offset >= 0 ? attr_offset_new(a.name, type, a.flags, a.get, a.set, a.offset)
                                    : attribute_new(a.name, type, a.flags, a.get, a.set);
    if (!attr) return VN_ERR_OUT_OF_MEM;
    return class_addattr(c, attr);
}

void reg_add_attrs(vn_class *c, std::span<const reg_attr> attrs) {
    for (const reg_attr &a : attrs) reg_add_attr(c, a);
}

void reg_add_attr_props(vn_class *c, std::span<const reg_prop> props) {
    vn_common_symbols *cs = module_symbols();
    for (const reg_prop &p : props) {
        switch (p.kind) {
        case reg_kind::number: class_attr_addattr_parse(c, p.of, p.name, cs->s_long, 0, p.value); break;
        case reg_kind::word: class_attr_addattr_parse(c, p.of, p.name, cs->s_sym, 0, p.value); break;
        case reg_kind::label:
            class_attr_addattr_format(c, p.of, p.name, cs->s_sym, 0, "s", gensym_tr(p.value));
            break;
        }
    }
}

void reg_add_message_props(vn_class *c, std::span<const reg_prop> props) {
    vn_common_symbols *cs = module_symbols();
    vn_hashtab *registry = class_extra_lookup(c, cs->s_methods);
    if (!registry) return;
    for (const reg_prop &p : props) {
        vn_object *m = nullptr;
        if (hashtab_lookup(registry, gensym(p.of), &m) != VN_ERR_NONE || !m) continue;
        object_addattr_parse(m, p.name, p.kind == reg_kind::number ? cs->s_long : cs->s_sym, 0,
                             p.value);
    }
}
