// hostguards.h: guards that free the host's own temporaries on every path: dictionaries, cairo
// contexts and surfaces, and what SDL hands out to be freed. Each is a std::unique_ptr that
// frees with the call its object needs, so an early return cannot leak one.
#pragma once

#include "host/vn.h"

#include <cairo.h>

#include <memory>

#if __has_include(<SDL_stdinc.h>)
#include <SDL_stdinc.h>
#endif

namespace vorn {

// Frees with `Free`; unique_ptr never calls it with null.
template <auto Free>
struct FreeWith {
    template <class T>
    void operator()(T *p) const {
        Free(p);
    }
};
template <class T, auto Free>
using Guard = std::unique_ptr<T, FreeWith<Free>>;

using DictGuard = Guard<vn_dictionary, object_free>;
using CairoGuard = Guard<cairo_t, cairo_destroy>;
using SurfaceGuard = Guard<cairo_surface_t, cairo_surface_destroy>;
#if __has_include(<SDL_stdinc.h>)
using SdlText = Guard<char, SDL_free>;  // SDL_GetClipboardText and the like
#endif

}  // namespace vorn
