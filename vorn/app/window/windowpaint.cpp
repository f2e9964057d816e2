// windowpaint.cpp: a window's pixels: the framebuffer counted against the memory limit, and
// the host's picture of the patcher painted into the window's texture under the menu bar.
#include "vorn/app/window/window.h"

#include "vorn/patcher/patcherpicture.h"
#include "vorn/runtime/hostguards.h"
#include "vorn/runtime/runtime.h"

#include <algorithm>
#include <cmath>

namespace vorn {
namespace {

// A window's pixels: the texture the host draws into and the window's own copy on the
// screen, each the content and the menu bar.
long long framebuffer_bytes(int width, int height) { return 2LL * 4 * width * height; }

}  // namespace

bool hold_framebuffer(Window &w) {
    const int width = w.width, height = w.height;
    const long long need = framebuffer_bytes(width, height + w.bar);
    mem_give_bytes(w.held);
    w.held = 0;
    if (mem_take_bytes(need)) {
        w.held = need;
        return true;
    }
    const double room = double(mem_room());
    const double scale = std::sqrt(room / double(std::max(need, 1LL))) * 0.999;
    vn_rect r{};
    patcherview_get_rect(w.view, &r);
    r.width = std::max(1.0, std::floor(width * scale));
    r.height = std::max(1.0, std::floor((height + w.bar) * scale) - w.bar);
    {
        ActingScope acting(w.view);
        view_set_rect(w.view, r);
    }
    patcher_picture_size(w.patcher, w.view, &w.width, &w.height);
    const long long fits = framebuffer_bytes(w.width, w.height + w.bar);
    if (!mem_take_bytes(fits)) {
        console_error("cannot open a window for \"%s\": %d by %d pixels need %.0f MB, more than the "
                      "memory limit leaves", w.title.c_str(), width, height, double(need) / 1048576.0);
        return false;
    }
    w.held = fits;
    console_error("window \"%s\": %d by %d pixels need %.0f MB, more than the memory limit leaves; "
                  "it has %d by %d", w.title.c_str(), width, height, double(need) / 1048576.0, w.width,
                  w.height);
    return true;
}

void window_paint(Window &w) {
    int th = w.height + w.bar;
    if (!w.texture || w.tex_w != w.width || w.tex_h != th) {
        if (w.texture) SDL_DestroyTexture(w.texture);
        w.texture = SDL_CreateTexture(w.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, w.width, th);
        if (!w.texture) return;
        SDL_SetTextureBlendMode(w.texture, SDL_BLENDMODE_NONE);
        w.tex_w = w.width, w.tex_h = th;
    }
    void *pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(w.texture, nullptr, &pixels, &pitch) != 0) return;
    // The host's picture straight into the texture's memory: the same drawing as snapshot.
    {
        SurfaceGuard s{cairo_image_surface_create_for_data(static_cast<unsigned char *>(pixels),
                                                           CAIRO_FORMAT_ARGB32, w.width, th, pitch)};
        {
            CairoGuard cr{cairo_create(s.get())};
            window_draw(w, cr.get());
        }
        cairo_surface_flush(s.get());
    }
    SDL_UnlockTexture(w.texture);
    SDL_Rect dst{0, 0, w.width, th};
    SDL_RenderCopy(w.renderer, w.texture, nullptr, &dst);
    SDL_RenderPresent(w.renderer);
    w.dirty = false;
}

void window_draw(Window &w, cairo_t *cr) {
    cairo_save(cr);
    cairo_translate(cr, 0, w.bar);
    cairo_rectangle(cr, 0, 0, w.width, w.height);
    cairo_clip(cr);
    scrolling_of(w);
    cairo_save(cr);
    cairo_translate(cr, -w.scroll_x, -w.scroll_y);
    patcher_draw(w.patcher, w.view, cr);
    cairo_restore(cr);
    scroll_draw(w, cr);
    cairo_restore(cr);
    if (w.bar) menubar_draw(w, cr);
    if (dialog_showing(w)) dialog_draw(w, cr);
    if (question_showing(w)) question_draw(w, cr);
    if (!w.notice.empty()) notice_draw(w, cr);
}

}  // namespace vorn
