// axes.cpp: the view's labels and grid (axes.h). Both are drawn in the layer's own pixels, so
// the text keeps its size and the lines stay one pixel wide at any zoom; where they stand
// comes through the view transform, so they follow the values they name.
#include "view/axes.h"

#include "view/geometry.h"
#include "view/paintreach.h"

#include "support/guards.h"
#include "support/symbols.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

using namespace viewpaint;

using font_guard = host_guard<vn_font *, jfont_destroy>;
using layout_guard = host_guard<vn_textlayout *, jtextlayout_destroy>;

// The ticks of one axis in the layer's pixels: the labelled number and its place.
struct Tick {
    int64_t at;
    double px;
};

// The multiples of step from lo to hi (both ends within 2^53), where place puts them, kept
// while they stand from `from` to `to` in the layer's pixels.
template <class Place>
std::vector<Tick> ticks(double lo, double hi, int64_t step, double from, double to, Place place) {
    std::vector<Tick> out;
    if (step <= 0 || !(lo <= hi)) return out;
    const double s = double(step);
    for (double k = std::ceil(lo / s); k * s <= hi && out.size() < 4096; ++k) {
        const double px = place(k * s);
        if (px >= from && px <= to) out.push_back({static_cast<int64_t>(k * s), px});
    }
    return out;
}

// The name of value v as the hint gives it with note names, for a C.
void note_label(char *out, size_t size, int64_t v) {
    const int64_t k = v / 12;
    if (k >= 2)
        std::snprintf(out, size, "C%lld", static_cast<long long>(k - 2));
    else
        std::snprintf(out, size, "C-%lld", static_cast<long long>(2 - k));
}

}  // namespace

int64_t grafel_axis_step(double unit, double least, bool octaves) {
    if (octaves) {
        const int64_t s = grafel_axis_step(unit * 12, least);
        return s <= INT64_MAX / 12 ? 12 * s : 0;
    }
    if (!(unit > 0) || !std::isfinite(unit)) return 0;
    // Up to 5 * 10^18, the last such step an int64 holds.
    for (int64_t power = 1;; power *= 10) {
        for (int64_t m : {1, 2, 5})
            if (double(m * power) * unit >= least) return m * power;
        if (power > INT64_MAX / 10) return 0;
    }
}

grafel_axissteps grafel_axis_steps(const grafel *x, const grafel_frame &f) {
    const bool notes = x->t.store->notename != 0;
    return {grafel_axis_step(f.w * x->zoomx / f.n, GRAFEL_AXIS_ACROSS),
            grafel_axis_step(f.h * x->zoomy / f.span(), GRAFEL_AXIS_UPDOWN, notes)};
}

void grafel_drawaxes(grafel *x, vn_graphics *g, const grafel_paintframe &p) {
    if (!x->axes && !x->grid) return;
    const grafel_frame &f = p.f;
    const grafel_axissteps steps = grafel_axis_steps(x, f);
    const double sw = p.sw(), sh = p.sh();
    const bool notes = x->t.store->notename != 0;
    const double fs = std::clamp(std::trunc(f.h / 17), 9.0, 14.0);
    font_guard font(x->axes ? jfont_create(systemfontname(), VN_FONT_SLANT_NORMAL, VN_FONT_WEIGHT_NORMAL, fs)
                            : nullptr);
    // The widest index label, that of the last index, and the labels' height: the ticks are
    // sought that far beyond the layer, since a label whose place lies outside it may still
    // reach into it.
    char s[32];
    double widest = 0, th = 0;
    if (font.get()) {
        std::snprintf(s, sizeof s, "%lld", static_cast<long long>(f.n - 1));
        jfont_text_measure(font.get(), s, &widest, &th);
    }
    const double mx = widest / 2 + 2, my = th / 2 + 2;
    // The numbers the layer shows on each axis: its corners back through the transform.
    auto back = [&](double px, double py) {
        jgraphics_device_to_user(g, &px, &py);
        return std::pair{px, py};
    };
    const auto [ux0, uy0] = back(-mx, -my);
    const auto [ux1, uy1] = back(sw + mx, sh + my);
    const double dn = f.n;
    auto index_at = [&](double ux) { return ux / f.w * dn; };
    auto value_at = [&](double uy) { return (1.0 - uy / f.h) * f.span() - f.base(); };
    auto within = [](double v) { return std::clamp(v, -9.0e15, 9.0e15); };
    const double ilo = within(std::max(0.0, std::floor(index_at(ux0)) - 1));
    const double ihi = within(std::min(dn - 1, std::ceil(index_at(ux1)) + 1));
    const double ph = p.ph;
    // A label stands at the middle of its value's band, ph above the value's own y.
    double vlo = value_at(uy1 + ph / 2), vhi = value_at(uy0 + ph / 2);
    vlo = within(std::max(std::floor(vlo) - 1, f.issigned ? -double(f.r) : 0.0));
    vhi = within(std::min(std::ceil(vhi) + 1, f.issigned ? double(f.r) : double(f.r) - 1));
    if (notes) vlo = std::max(vlo, 0.0), vhi = std::min(vhi, 127.0);
    const std::vector<Tick> across = ticks(ilo, ihi, steps.index, -mx, sw + mx, [&](double i) {
        double px = (i + 0.5) / dn * f.w, py = 0;
        jgraphics_user_to_device(g, &px, &py);
        return px;
    });
    const std::vector<Tick> updown = ticks(vlo, vhi, steps.value, -my, sh + my, [&](double v) {
        double px = 0, py = grafel_value_to_y(f, v) - ph * 0.5;
        jgraphics_user_to_device(g, &px, &py);
        return py;
    });

    jgraphics_save(g);
    jgraphics_identity_matrix(g);
    if (x->grid) {
        vn_rgba c = colour(x, g_words.linecolor);
        c.alpha /= 3;
        jgraphics_set_source_jrgba(g, &c);
        jgraphics_set_line_width(g, 1);
        bool any = false;
        for (const Tick &t : across) {
            if (t.px < 0 || t.px > sw) continue;
            const double at = std::floor(t.px) + 0.5;
            jgraphics_move_to(g, at, 0);
            jgraphics_line_to(g, at, sh);
            any = true;
        }
        for (const Tick &t : updown) {
            if (t.px < 0 || t.px > sh) continue;
            const double at = std::floor(t.px) + 0.5;
            jgraphics_move_to(g, 0, at);
            jgraphics_line_to(g, sw, at);
            any = true;
        }
        if (any) jgraphics_stroke(g);
    }
    layout_guard layout(font.get() ? jtextlayout_create() : nullptr);
    if (x->axes && font.get() && layout.get()) {
        // In the layer's pixels; the box's edges are where the layer's origin puts them.
        const double left = -p.ox(), bottom = f.h - p.oy(), right = f.w - p.ox();
        const vn_rgba text = colour(x, g_words.textcolor);
        jtextlayout_settextcolor(layout.get(), &text);
        double tw = 0, lh = 0;
        auto put = [&](double lx, double ly) {
            jtextlayout_set(layout.get(), s, font.get(), lx, ly, tw, lh, VN_TEXT_JUSTIFY_LEFT, VN_TEXTLAYOUT_NOWRAP);
            jtextlayout_draw(layout.get(), g);
        };
        // Index labels centred on their elements along the bottom, inside the box. Where the
        // widest of them is wider than the step, only every so many steps has one, counted
        // from index 0, so that none stands on another and what shows of the box is the same
        // whichever part of it a layer holds.
        const double stepwidth = double(steps.index) * f.w * x->zoomx / dn;
        const double every = std::max(1.0, std::ceil((widest + 4) / stepwidth));
        const double row = bottom - 2 - th;
        for (const Tick &t : across) {
            if (std::fmod(double(t.at / steps.index), every) != 0) continue;
            std::snprintf(s, sizeof s, "%lld", static_cast<long long>(t.at));
            jfont_text_measure(font.get(), s, &tw, &lh);
            const double lx = t.px - tw / 2;
            if (lx < left + 2 || lx + tw > right - 2) continue;
            put(lx, row);
        }
        // Value labels at the left edge, centred on their values' bands, above the row of
        // index labels and inside the box; their step keeps them apart.
        for (const Tick &t : updown) {
            if (notes)
                note_label(s, sizeof s, t.at);
            else
                std::snprintf(s, sizeof s, "%lld", static_cast<long long>(t.at));
            jfont_text_measure(font.get(), s, &tw, &lh);
            const double ly = t.px - lh / 2;
            if (ly < -p.oy() || ly + lh > row - 1) continue;
            put(left + 3, ly);
        }
    }
    jgraphics_restore(g);
}
