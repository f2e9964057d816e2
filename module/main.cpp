// main.cpp: the module entry. The symbols first, then the classes in their order.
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
    module_intern_words();
    grafel_classinit();
    tablewindow_classinit();
    table_classinit();
    tabledata_classinit();
}
