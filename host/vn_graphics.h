/* vn_graphics.h: drawing contexts, image surfaces, patterns, colours, matrices, fonts and text
   layouts; the graphics context of a patcher view during a paint (views: vn_box.h).

   Every type here is opaque: the module holds pointers and hands them back. Creations answer
   null when they fail (memory short, a size or format the host cannot make); every call below
   takes a null where it takes one of these pointers and then does nothing (a reading answers
   zeros), so a paint short of memory draws less and never crashes.

   Coordinates are in pixels, x to the right and y downwards, through the context's matrix.
   Colours are four doubles from 0 to 1, not premultiplied (vn_rgba). */
#ifndef VN_GRAPHICS_H
#define VN_GRAPHICS_H

#include "host/vn_types.h"

VN_BEGIN_DECLS

typedef struct vn_graphics vn_graphics;       /* a drawing context: path, source, matrix, line width */
typedef struct vn_surface vn_surface;         /* an image in memory, or shapes kept for a vector picture */
typedef struct vn_pattern vn_pattern;         /* a gradient source */
typedef struct vn_font vn_font;               /* a font face at a size */
typedef struct vn_textlayout vn_textlayout;   /* text placed in a rectangle */

/* ** image surfaces */

#define VN_IMAGE_FORMAT_ARGB32 0 /* 32 bits a pixel, 8 each of alpha, red, green, blue */

/* A new image of width by height pixels, fully transparent. Only VN_IMAGE_FORMAT_ARGB32 is
   made; another format, a negative size or one too large answers null. The caller owns the
   surface and frees it with jgraphics_surface_destroy. [main] */
vn_surface *jgraphics_image_surface_create(long format, long width, long height);
void jgraphics_surface_destroy(vn_surface *s);
/* The surface's size in pixels; 0 for null. */
long jgraphics_image_surface_get_width(vn_surface *s);
long jgraphics_image_surface_get_height(vn_surface *s);
/* The surface's pixels, to read or write in place: rows of `width` 32-bit words from the top,
   each row *stride bytes after the one before it. A word holds alpha, red, green and blue, 8
   bits each from the high byte down, the colours already multiplied by alpha (so 0 is
   transparent). Everything drawn on the surface before the call is there. Null, and *stride
   0, for a null surface or one without pixels. Pixels written show only after
   jgraphics_image_surface_unlockpixels, which must come before the surface is drawn on or
   drawn with again. [main] */
unsigned char *jgraphics_image_surface_lockpixels(vn_surface *s, long *stride);
void jgraphics_image_surface_unlockpixels(vn_surface *s);
/* A new surface of width by height pixels, fully transparent, for drawing that is then painted
   into g: an image as jgraphics_image_surface_create makes it when g draws into pixels (a
   window, a PNG), else a surface that keeps what is drawn on it as shapes, so that a vector
   picture (SVG, PDF) keeps them too; such a surface has no pixels (lockpixels answers null).
   Null as jgraphics_image_surface_create answers it. The caller owns the surface and frees it
   with jgraphics_surface_destroy. [paint] */
vn_surface *jgraphics_surface_create_similar(vn_graphics *g, long width, long height);

/* ** contexts */

/* A new context that draws on the surface; the context keeps its own reference, so the
   surface may be destroyed before the context. With a null surface the context draws on a
   1-by-1 image of its own that nobody sees: a context "without a surface", good for holding
   a matrix and converting points. Null when memory runs out. The caller owns the context
   and frees it with jgraphics_destroy. [main] */
vn_graphics *jgraphics_create(vn_surface *s);
void jgraphics_destroy(vn_graphics *g);

/* The graphics context of a patcher view while the host paints one of its boxes: origin at
   the box's top left, clipped to the box. Borrowed, valid until the box's "paint" method
   returns (jgraphics_destroy of it does nothing). Null outside a paint of a box in that
   view. The host calls the box's "paint" method (vn_box.h) whenever it draws the box: at a
   window's next frame after jbox_redraw, and headless when a picture is taken. [paint] */
vn_graphics *patcherview_get_jgraphics(vn_object *patcherview);

/* Pushes and pops the whole drawing state (source, matrix, line width, clip); a restore
   without a save does nothing. */
void jgraphics_save(vn_graphics *g);
void jgraphics_restore(vn_graphics *g);
/* The smallest rectangle in user space that holds all the context can still draw on: for the
   paint context of a box, the part of the box that shows in its window or picture. Width and
   height 0 when nothing can show (and for a null context). [paint] */
void jgraphics_clip_extents(vn_graphics *g, double *x, double *y, double *width, double *height);

/* ** sources of colour */

/* Paints with a plain colour (copied before the call returns). */
void jgraphics_set_source_jrgba(vn_graphics *g, const vn_rgba *c);
/* Paints with the pattern; the context keeps its own reference, the caller still destroys
   its pattern. */
void jgraphics_set_source(vn_graphics *g, vn_pattern *p);
/* Paints with the surface's pixels, its top left placed at x, y in user space; the context
   keeps its own reference. */
void jgraphics_set_source_surface(vn_graphics *g, vn_surface *s, double x, double y);

/* ** paths, fills and strokes */

/* Adds a closed rectangle to the path. */
void jgraphics_rectangle(vn_graphics *g, double x, double y, double width, double height);
/* Fills the rectangle with the source at once; like jgraphics_fill, it clears the path. */
void jgraphics_rectangle_fill_fast(vn_graphics *g, double x, double y, double width, double height);
void jgraphics_move_to(vn_graphics *g, double x, double y);
void jgraphics_line_to(vn_graphics *g, double x, double y);
/* Fill and stroke paint the path with the source and clear it. */
void jgraphics_fill(vn_graphics *g);
void jgraphics_stroke(vn_graphics *g);
/* Line width in user units for later strokes (initially 2). */
void jgraphics_set_line_width(vn_graphics *g, double width);

/* ** linear gradients */

/* A gradient along the line from (x0, y0) to (x1, y1), with no stops yet (it paints
   transparent until it has one). Null when memory runs out. The caller owns the pattern and
   frees it with jgraphics_pattern_destroy. */
vn_pattern *jgraphics_pattern_create_linear(double x0, double y0, double x1, double y1);
void jgraphics_pattern_destroy(vn_pattern *p);
/* Adds a colour stop at offset 0 to 1 along the line (clamped); stops at one offset keep
   their order. */
void jgraphics_pattern_add_color_stop_rgba(vn_pattern *p, double offset, double red, double green,
                                           double blue, double alpha);
/* Adds a stop at offset x (clamped to 0..1) whose colour is the mean of the pattern's first
   and last stop colours (by offset, alpha included): x says where the gradient is halfway.
   Does nothing to a pattern without stops. */
void jgraphics_pattern_add_color_for_proportion(vn_pattern *p, double x);

/* ** colours */

/* a composited over b (Porter-Duff over), answered not premultiplied: alpha
   a.alpha + b.alpha * (1 - a.alpha), each channel the alpha-weighted mix; transparent black
   when both are transparent. out may be a or b. Null pointers leave out unchanged. */
void jgraphics_jrgba_overlay(const vn_rgba *a, const vn_rgba *b, vn_rgba *out);

/* The attribute setter of colour attributes (a vn_attr_setter for attributes of four
   float64): writes red, green, blue and alpha, each clamped to 0..1, into the field. Three
   values give alpha 1. Fewer than three, or a symbol among them, answers VN_ERR_BAD_ARG and
   leaves the field as it was. [main] */
vn_err jgraphics_attr_setrgba(vn_object *x, vn_object *attr, long argc, vn_atom *argv);
/* Reads a colour attribute by name into *c (four numbers; a missing alpha reads as 1).
   VN_ERR_NOT_FOUND (and *c transparent black) when the object has no such attribute or it
   does not hold three or four numbers. */
vn_err object_attr_getjrgba(vn_object *x, vn_symbol *name, vn_rgba *c);
/* Writes a colour attribute by name, as object_attr_setvalueof with four floats. */
vn_err object_attr_setjrgba(vn_object *x, vn_symbol *name, const vn_rgba *c);

/* ** matrices: transforms of user space into device pixels */

/* Back to identity: one user unit is one device pixel from the context's origin (for the
   paint context of a box, that origin is still the box's top left). */
void jgraphics_identity_matrix(vn_graphics *g);
/* Scales, then translates, user space, after the current matrix. */
void jgraphics_scale(vn_graphics *g, double sx, double sy);
void jgraphics_translate(vn_graphics *g, double tx, double ty);
/* Converts a device position to user space in place; a matrix that cannot be inverted (a
   zero scale) leaves the point as it was. */
void jgraphics_device_to_user(vn_graphics *g, double *x, double *y);
void jgraphics_user_to_device(vn_graphics *g, double *x, double *y);

/* ** fonts */

#define VN_FONT_SLANT_NORMAL 0
#define VN_FONT_SLANT_ITALIC 1
#define VN_FONT_WEIGHT_NORMAL 0
#define VN_FONT_WEIGHT_BOLD 1

/* The name of the system font ("DejaVu Sans"); borrowed, valid for the host's life. */
const char *systemfontname(void);
/* A font of the family name (copied before the call returns; null is the system font), slant
   and weight as above, size in pixels. Null when memory runs out or the size is not above
   0. The caller owns the font and frees it with jfont_destroy. */
vn_font *jfont_create(const char *name, long slant, long weight, double size);
void jfont_destroy(vn_font *f);
/* The logical width and height in pixels of one line of text (UTF-8) in the font; zeros for
   a null font or text. Either out pointer may be null. */
void jfont_text_measure(vn_font *f, const char *text, double *width, double *height);

/* ** text layouts */

/* Justification bits of jtextlayout_set; one horizontal and one vertical may be combined. */
#define VN_TEXT_JUSTIFY_LEFT (1L << 0)
#define VN_TEXT_JUSTIFY_RIGHT (1L << 1)
#define VN_TEXT_JUSTIFY_HCENTER (1L << 2)
#define VN_TEXT_JUSTIFY_TOP (1L << 3)
#define VN_TEXT_JUSTIFY_BOTTOM (1L << 4)
#define VN_TEXT_JUSTIFY_VCENTER (1L << 5)
/* Layout flags of jtextlayout_set. */
#define VN_TEXTLAYOUT_NOWRAP (1L << 0) /* one line; what runs past the rectangle is clipped */

/* A new empty layout for drawing into g (g is only read for its target; the layout does not
   keep it) that fills its rectangle with bg before its text; a null bg fills nothing. The
   text colour starts as opaque black. Null when memory runs out. The caller owns the layout
   and frees it with jtextlayout_destroy. */
vn_textlayout *jtextlayout_withbgcolor(vn_graphics *g, const vn_rgba *bg);
vn_textlayout *jtextlayout_create(void); /* the same without a background */
void jtextlayout_destroy(vn_textlayout *t);
void jtextlayout_settextcolor(vn_textlayout *t, const vn_rgba *c);
/* Sets the text (UTF-8, copied) and its font (the layout keeps its own copy, the caller still
   destroys its font), the rectangle x, y, width, height, the justification bits and the
   flags. Text outside the rectangle is clipped. */
void jtextlayout_set(vn_textlayout *t, const char *text, vn_font *f, double x, double y,
                     double width, double height, long justification, long flags);
/* Draws the background (when it has one) and the text into g. [paint] when g is a paint
   context. */
void jtextlayout_draw(vn_textlayout *t, vn_graphics *g);

VN_END_DECLS

#endif
