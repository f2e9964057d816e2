// drop.cpp: a file dropped on the view imports into the table it shows, as the editor's
// Import... imports (plain numbers or a sound file, one step of the view's history), and the
// console says what came in.
#include "view/grafel.h"

#include <cstring>

long grafel_acceptsdrag(grafel *x, vn_object *, vn_symbol *file) {
    vn_object *self = reinterpret_cast<vn_object *>(x);
    if (x->readonly) {
        object_error(self, "%s: the view is read-only", file->s_name);
        return 1;  // taken, and refused: nothing else should import it
    }
    const tabledata *store = x->t.store;
    const uint64_t before = store->changes;
    grafel_importnow(x, file, 0);  // one step of the history; says why when it cannot
    store = x->t.store;
    if (store->changes != before) {
        const char *slash = std::strrchr(file->s_name, '/');
        const char *table = store->name && store->name->s_name[0] ? store->name->s_name : "the table";
        object_post(self, "%s: %ld values imported into %s", slash ? slash + 1 : file->s_name,
                    static_cast<long>(store->size), table);
    }
    return 1;
}
