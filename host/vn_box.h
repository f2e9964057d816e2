/* vn_box.h: boxes drawn in views (UI boxes) and the patchers and patcher views that hold them.
   A UI box's record begins with a vn_box; its class is set up with jbox_initclass. A patcher is
   a host object of the class "patcher" in "nobox"; each window on it is a patcher view. */
#ifndef VN_BOX_H
#define VN_BOX_H

#include "host/vn_types.h"

VN_BEGIN_DECLS

/* ** UI box classes */

/* Class flag word of jbox_initclass. */
#define VN_BOX_FLAG_OWNBACKGROUND (1L << 20) /* the box paints its own background */

/* Makes the class a UI box class and keeps the flag word. Adds the host's box attributes:
   "patching_rect" (four float64: x, y, width, height; a size change is offered to the box's
   "oksize" first) and "style" (symbol). Call after class_new, before the class's own
   attributes, so that properties can be attached to these two. [main] */
void jbox_initclass(vn_class *c, long flags);

/* Attribute properties the host reads on UI box classes (set with class_attr_addattr_parse):
     "default"        the value a new box typed as text gets when the text does not name the
                      attribute (classes with VN_CLASS_FLAG_NEWDICTIONARY; never for an
                      attribute with a getter of the class's own)
     "styleattr" 1    a style attribute: a new box gets the host style colour of its name
     "stylemap" NAME  a style attribute that takes the style colour NAME instead
     "save" 1         saved with the patcher;  "paint" 1  a change redraws the box
   Kept and queryable, with no effect on the host: "label", "category", "style" (the editor
   style), "preview", "basic", "introduced", "enumvals", "legacydefault".
   The host style colours: "bgcolor" 0.93 0.93 0.93 1, "textcolor_inverse" 0 0 0 1,
   "color" 0 0 0 1, "elementcolor" 0 0 0 0.3, "selectioncolor" 0.35 0.55 0.85 1. */

/* Class-wide legacy defaults: a vn_dictionary stored with class_extra_store under the key
   "legacydefaults", one entry per attribute; jbox_processlegacydefaults reads it. */

/* Accessors of attributes kept only so that old patchers load: the getter answers no atoms,
   the setter accepts and drops what it is given (VN_ERR_NONE). */
vn_err object_attr_obsolete_getter(vn_object *x, vn_object *attr, long *argc, vn_atom **argv);
vn_err object_attr_obsolete_setter(vn_object *x, vn_object *attr, long argc, vn_atom *argv);

/* ** UI boxes */

/* Flag bits of jbox_new, each a property of the box that the host honours. */
#define VN_BOX_DRAWFIRSTIN (1L << 0)   /* the first inlet is drawn */
#define VN_BOX_NOFRAME (1L << 1)       /* no frame around the box */
#define VN_BOX_DRAWINLAST (1L << 2)    /* inlets and outlets drawn over the box's painting */
#define VN_BOX_TRANSPARENT (1L << 3)   /* the patcher shows through where the box paints nothing */
#define VN_BOX_GROWBOTH (1L << 6)      /* resizable in width and height; without it, not at all */
#define VN_BOX_HILITE (1L << 8)        /* a click gives the box the key focus */
/* The six properties of a view box, 335. */
#define VN_BOX_VIEW_FLAGS \
    (VN_BOX_DRAWFIRSTIN | VN_BOX_NOFRAME | VN_BOX_DRAWINLAST | VN_BOX_TRANSPARENT | \
     VN_BOX_GROWBOTH | VN_BOX_HILITE)

/* The box's dictionary among a creator's arguments (the first object atom that is a
   dictionary); null when there is none. Borrowed, valid for the creator's call. [main] */
vn_dictionary *object_dictionaryarg(long argc, vn_atom *argv);

/* Sets up the box header of a newly allocated UI box from its creator's arguments: the flag
   word, and the rectangle from the dictionary's "patching_rect" (the host's default when it
   has none). Sets b_firstin to null; the box points it at itself. VN_ERR_OUT_OF_MEM leaves
   the box without host data: free the object without calling jbox_free. [main] */
vn_err jbox_new(vn_box *b, long flags, long argc, vn_atom *argv);
/* The box is complete: from now on size changes are offered to its "oksize". [main] */
void jbox_ready(vn_box *b);
/* Releases the host's view data of the box; the box's freer calls it. Null is ignored. [main] */
void jbox_free(vn_box *b);
/* The host's handling of a notification that reached the box's "notify": a change of an
   attribute with the "paint" property redraws the box. Answers VN_ERR_NONE. [main] */
vn_err jbox_notify(vn_box *b, vn_symbol *sendername, vn_symbol *msg, vn_object *sender, void *data);
/* Asks for the box to be painted at the view's next frame; the host counts the requests.
   Null is ignored. [main] */
void jbox_redraw(vn_box *b);

/* The box's rectangle in a patcher view: its patching_rect unless set apart for that view.
   A null view gives the patching_rect. VN_ERR_INVALID_PTR when b is not a UI box. [main] [paint] */
vn_err jbox_get_rect_for_view(vn_object *b, vn_object *patcherview, vn_rect *rect);
/* Sets the box's rectangle in that view (its patching_rect for a null view); a size change
   is offered to "oksize" first, and *rect is left holding what was set. [main] */
vn_err jbox_set_rect_for_view(vn_object *b, vn_object *patcherview, vn_rect *rect);

/* Adds to the box's dictionary, for each entry of the class's "legacydefaults" table that
   the dictionary lacks, that entry: a box saved before it had those attributes gets them.
   Call before attr_dictionary_process. [main] */
void jbox_processlegacydefaults(vn_box *b, vn_dictionary *d);
/* Turns the host's own tracking of the box's hint on (non-zero) or off; kept per box. [main] */
void jbox_set_hinttrack(vn_object *b, long on);
/* Writes a picture of the UI box as its patcher's first view paints it (its paint alone, of
   its size, transparent where it paints nothing) to the file name in the folder of path: a
   PNG, or an SVG or PDF of the same drawing, as the name ends in .png, .svg or .pdf (any other
   name is refused); whole or not at all, the console saying why not. VN_ERR_INVALID_PTR when b is no UI box in a patcher,
   VN_ERR_BAD_ARG for a name that cannot be formed, VN_ERR_IO when it was not written. [main] */
vn_err jbox_write_picture(vn_object *b, const char *name, vn_pathid path);

/* Cursor codes of jmouse_setcursor. */
#define VN_CURSOR_NONE 0
#define VN_CURSOR_ARROW 1
#define VN_CURSOR_IBEAM 3
#define VN_CURSOR_CROSSHAIR 4
#define VN_CURSOR_POINTINGHAND 7
/* Sets the cursor shown over the box in that view; recorded per box. [main] */
void jmouse_setcursor(vn_object *patcherview, vn_object *b, long cursor);

/* ** methods the host calls on a box
   Each is a VN_ARG_CANT method registered under its selector with exactly the type named here;
   the host fetches it with object_getmethod and calls it through that type. "notify"
   (vn_notify_fn, vn_object.h) also reaches a UI box after each change of one of its own
   attributes, with "attr_modified", itself as sender and the attribute as data. */

/* "paint": draws the box into the view's graphics context (patcherview_get_jgraphics). [paint] */
typedef void (*vn_paint_fn)(vn_object *x, vn_object *patcherview);
/* "mousedown", "mousedrag", "mouseup", "mousemove", "mouseenter", "mouseleave": pt in the
   box's pixels; modifier bit VN_MOD_SHIFT for shift. [main] */
typedef void (*vn_mouse_fn)(vn_object *x, vn_object *patcherview, vn_point pt, long modifiers);
/* "keyfilter": called before "key" and may change the key in place; answers 0 to let "key"
   follow, 1 when it took the key. [main] */
typedef long (*vn_keyfilter_fn)(vn_object *x, vn_object *patcherview, long *keycode,
                                long *modifiers, long *textcharacter);
/* "key": a key for the box with the focus; answers 1 when it used the key. [main] */
typedef long (*vn_key_fn)(vn_object *x, vn_object *patcherview, long keycode, long modifiers,
                          long textcharacter);
/* "oksize": offered a new rectangle, may change its size in place; answers 1. [main] */
typedef long (*vn_oksize_fn)(vn_object *x, vn_rect *newrect);
/* "dblclick": the user double-clicked the box (any box in a patcher, UI box or not). [main] */
typedef void (*vn_dblclick_fn)(vn_object *x);
/* "acceptsdrag": a file was dropped on the box in a view (file: its full name); answers 1 when
   the box took it, 0 when it takes no file (the host then says so). [main] */
typedef long (*vn_acceptsdrag_fn)(vn_object *x, vn_object *patcherview, vn_symbol *file);
/* "canzoomout", "canzoomback": 1 when zooming out (back to the zoom before the last) can
   change what the box shows, else 0. [main] */
typedef long (*vn_canzoom_fn)(vn_object *x);

/* ** methods of a box on shared data, for the objects that edit the data or redraw it (an
   editor window, the data's clock); each a VN_ARG_CANT method with the type named here */

/* "getdata": the object that holds the box's data, which clients attach to; borrowed, valid
   while the box keeps that data. [main] */
typedef vn_object *(*vn_getdata_fn)(vn_object *x);
/* "geteditbox": the box to redraw after a change of the data; null for none. [main] */
typedef vn_object *(*vn_geteditbox_fn)(vn_object *x);
/* "clearclkset": the redraw a change asked for was done; the next change may ask again. [main] */
typedef void (*vn_clearclkset_fn)(vn_object *x);
/* "geteditbang": the outlet that bangs when the data was edited in a window; borrowed, valid
   until the box is freed; null for none. [main] */
typedef vn_outlet *(*vn_geteditbang_fn)(vn_object *x);
#define VN_MOD_SHIFT 2

/* Key codes of the keys without a text character of their own: "keyfilter" and "key" get them
   as keycode with textcharacter 0. They lie beyond every Unicode code point, so that no text
   character's code is taken for one. */
#define VN_KEY_UP 0x110001L
#define VN_KEY_DOWN 0x110002L
#define VN_KEY_LEFT 0x110003L
#define VN_KEY_RIGHT 0x110004L
/* The keys that type a control character: "keyfilter" and "key" get each as that character,
   in keycode and textcharacter alike. */
#define VN_KEY_RETURN 13L
#define VN_KEY_ESCAPE 27L
#define VN_KEY_BACKSPACE 8L
#define VN_KEY_DELETE 127L

/* ** patchers made by code
   object_new_typed(nobox, patcher, 1, [dictionary]) makes an empty patcher, unregistered and
   without a view. The dictionary's entries are attribute arguments: "defrect" (four numbers:
   the rectangle of its window), "title" (symbol), "presentation", "createowner", "locked",
   "toolbarid" (kept). The caller owns the patcher and frees it with object_free, which sends
   "free" to its clients first, then frees its views and every box in it.
   Messages and attributes, with the texts of vn_common_symbols:
     "window" (VN_ARG_GIMME)  "constrain MINW MINH MAXW MAXH": every later size of its views
                              stays within these
     s_openwindow (no arguments)  makes its one view with the patcher's rectangle, or shows
                              the view it has; the view takes the key focus
     s_title (symbol attribute)   the title of its views
   A patcher view (class "patcherview"): attributes s_rect (four float64; setting it moves or
   resizes the window within the constraint and sends "attr_modified" to the view's clients,
   the changed attribute as data), "visible" (long), s_title, s_commandtarget (object: the
   window's command owner, see vn_window.h). Messages: "commandupdate" (no arguments) asks
   again for the state of every command; "getsaverect" (vn_getsaverect_fn).
   The data of "attr_modified" is the attribute, whose s_getname is vn_getname_fn. */

/* A patcher view's "getsaverect" (VN_ARG_CANT): fills left, top, width, height. [main] */
typedef void (*vn_getsaverect_fn)(vn_object *patcherview, double rect[4]);
/* An attribute's s_getname (VN_ARG_CANT): its name; borrowed, valid for the host's life. [main] */
typedef vn_symbol *(*vn_getname_fn)(vn_object *attr);

/* The patcher's rectangle: that of its window, or of the window it will open. [main] */
vn_err jpatcher_get_rect(vn_object *patcher, vn_rect *rect);
/* The patcher's first view; null when it has none (a patcher made by code that was never
   sent s_openwindow). Borrowed, valid until the patcher is freed or the window closed. [main] */
vn_object *jpatcher_get_firstview(vn_object *patcher);
/* Marks the patcher changed (dirty non-zero: a box's data that the patcher saves changed
   other than through a saved attribute) or unchanged (0). The host marks boxes made, freed,
   moved or resized and cords by itself, and clears the mark when the patcher is saved; a
   patcher made by code keeps no mark. VN_ERR_INVALID_PTR when patcher is no patcher. [main] */
vn_err jpatcher_set_dirty(vn_object *patcher, long dirty);
/* Types a box into the patcher: the text (after printf formatting) is "@vornclass CLASS"
   followed by attribute arguments, "@patching_rect X Y W H" among them or not. Answers the
   object the class's creator made, borrowed, valid until the patcher frees it; null when the class
   is unknown, its creator fails or memory runs out. [main] */
vn_object *newobject_sprintf(vn_object *patcher, const char *fmt, ...) VN_PRINTF(2, 3);

/* The view's rectangle (left, top, width, height) on the screen. [main] [paint] */
vn_err patcherview_get_rect(vn_object *patcherview, vn_rect *rect);
/* Shows (non-zero) or hides the window; showing brings it forward. [main] */
vn_err patcherview_set_visible(vn_object *patcherview, long visible);

VN_END_DECLS

#endif
