// main.cpp: the module entry. Symbols first, then the classes in their order, then the
// module words.
#include "module/main.h"

#include "storage/tabledata.h"
#include "support/symbols.h"
#include "table/table.h"
#include "table/tablewindow.h"
#include "view/grafel.h"

void grafel_main(void *) {
    static bool done = false;
    if (done) return;
    done = true;
    module_symbols();
    module_fill_symcache();
    grafel_classinit();
    tablewindow_classinit();
    table_classinit();
    tabledata_classinit();
    module_intern_words();
}
