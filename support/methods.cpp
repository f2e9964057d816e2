// methods.cpp: adding a class's message, attribute and property tables.
#include "support/methods.h"

#include "support/symbols.h"

namespace {

// The method object of the class's registry for that message; null when none.
vn_object *method_object(vn_class *c, const char *name) {
    vn_hashtab *registry = class_extra_lookup(c, module_symbols()->s_methods);
    vn_object *m = nullptr;
    // A class without a registry and a name the registry lacks both end as null, which callers
    // take as "skip this one".
    if (!registry || hashtab_lookup(registry, gensym(name), &m) != VN_ERR_NONE) return nullptr;
    return m;
}

}  // namespace

void reg_add_messages(vn_class *c, std::span<const reg_message> messages) {
    for (const reg_message &m : messages) {
        // All four slots are passed whatever the message takes: one vn_int gives VN_ARG_LONG and
        // three VN_ARG_END. The closing VN_ARG_END matters when four vn_int fill every slot, since
        // nothing else would then end the list.
        class_addmethod(c, m.fn, m.name, m.forms[0], m.forms[1], m.forms[2], m.forms[3],
                        VN_ARG_END);
        // A symbol property of several words is kept as its whole text.
        if (vn_object *mobj = m.synopsis ? method_object(c, m.name) : nullptr)
            object_addattr_parse(mobj, "synopsis", module_symbols()->s_sym, 0, m.synopsis);
    }
}

vn_err reg_add_attr(vn_class *c, const reg_attr &a) {
    // The table holds a pointer to member, so the symbol is looked up only now, in the live common
    // symbols.
    vn_symbol *type = module_symbols()->*a.type;
    // Offset 0 is a real field, at the very start of the record; only a negative offset selects
    // the accessor-only attribute.
    vn_object *attr = a.offset >= 0 ? attr_offset_new(a.name, type, a.flags, a.get, a.set, a.offset)
                                    : attribute_new(a.name, type, a.flags, a.get, a.set);
    if (!attr) return VN_ERR_OUT_OF_MEM;
    return class_addattr(c, attr);
}

void reg_add_attrs(vn_class *c, std::span<const reg_attr> attrs) {
    // The result is dropped, so an entry that fails does not stop those after it; call
    // reg_add_attr directly where the error matters.
    for (const reg_attr &a : attrs) reg_add_attr(c, a);
}

void reg_add_attr_props(vn_class *c, std::span<const reg_prop> props) {
    vn_common_symbols *cs = module_symbols();
    for (const reg_prop &p : props) {
        switch (p.kind) {
        case reg_kind::number: class_attr_addattr_parse(c, p.of, p.name, cs->s_long, 0, p.value); break;
        case reg_kind::word: class_attr_addattr_parse(c, p.of, p.name, cs->s_sym, 0, p.value); break;
        case reg_kind::label:
            // The translated text travels as one argument to the fixed format "s", whereas the
            // other kinds hand over their value to be parsed.
            class_attr_addattr_format(c, p.of, p.name, cs->s_sym, 0, "s", gensym_tr(p.value));
            break;
        }
    }
}

void reg_add_message_props(vn_class *c, std::span<const reg_prop> props) {
    vn_common_symbols *cs = module_symbols();
    for (const reg_prop &p : props) {
        // Call this after reg_add_messages: a property whose message has no method object yet is
        // passed over silently.
        vn_object *m = method_object(c, p.of);
        if (!m) continue;
        // Labels take the symbol branch here and skip gensym_tr, so they stay untranslated.
        object_addattr_parse(m, p.name, p.kind == reg_kind::number ? cs->s_long : cs->s_sym, 0,
                             p.value);
    }
}
