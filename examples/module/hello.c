/* hello.c: a module of one class, built against the installed host headers (see README):
     cc -shared -fPIC $(pkg-config --cflags vorn) hello.c -o hello.vmod $(pkg-config --libs vorn)
   `vorn --module hello.vmod`, then `new h hello`: bang posts a greeting, an integer posts it
   doubled. */
#include "host/vn.h"

typedef struct hello {
    vn_object ob;
    long greetings;
} hello;

static vn_class *s_hello;

static void *hello_new(vn_symbol *s, long argc, vn_atom *argv) {
    (void)s, (void)argc, (void)argv;
    hello *x = (hello *)object_alloc(s_hello);
    if (x) x->greetings = 0;
    return x;
}

static void hello_bang(vn_object *x) { object_post(x, "hello, %ld", ++((hello *)x)->greetings); }
static void hello_int(vn_object *x, vn_int n) { object_post(x, "%lld", (long long)(2 * n)); }

void ext_main(void *reserved) {
    (void)reserved;
    s_hello = class_new("hello", (vn_method)hello_new, NULL, sizeof(hello), NULL, 0, VN_ARG_GIMME, VN_ARG_END);
    class_addmethod(s_hello, (vn_method)hello_bang, "bang", VN_ARG_END);
    class_addmethod(s_hello, (vn_method)hello_int, "int", VN_ARG_LONG, VN_ARG_END);
    class_register(common_symbols_gettable()->s_box, s_hello);
}
