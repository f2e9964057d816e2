// picture.cpp: loading, checking and comparing pictures in tests.
#include "tests/support/picture.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <ostream>

namespace testpic {
namespace {

// Adding half the divisor rounds to the nearest value: 64 at alpha 128 gives (16320 + 64) / 128 =
// 128. Alpha must not be 0, and the channel must not exceed alpha or the result no longer fits 8
// bits.
uint8_t unpremultiply(uint32_t c, uint32_t a) { return (uint8_t)((c * 255 + a / 2) / a); }
// The way back, also rounded: 128 at alpha 128 gives (16384 + 127) / 255 = 64.
uint8_t premultiply(uint32_t c, uint32_t a) { return (uint8_t)((c * a + 127) / 255); }

// The picture as a new ARGB32 surface; the caller destroys it.
cairo_surface_t *surface_of(const Picture &p) {
    cairo_surface_t *s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, p.width, p.height);
    // A failed surface is returned as it is, so the caller has to check its status and still
    // destroy it.
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) return s;
    cairo_surface_flush(s);
    unsigned char *data = cairo_image_surface_get_data(s);
    int stride = cairo_image_surface_get_stride(s);
    for (int y = 0; y < p.height; ++y) {
        // The stride counts bytes and can be more than four times the width, so the row is found
        // on the byte pointer before the cast to whole pixels.
        auto *row = reinterpret_cast<uint32_t *>(data + (size_t)y * (size_t)stride);
        for (int x = 0; x < p.width; ++x) {
            const Rgba8 &c = p.at(x, y);
            row[x] = (uint32_t)c.a << 24 | (uint32_t)premultiply(c.r, c.a) << 16 |
                     (uint32_t)premultiply(c.g, c.a) << 8 | premultiply(c.b, c.a);
        }
    }
    // Cairo has to be told that the pixels were written directly, or it may go on using what it
    // knew of the surface before.
    cairo_surface_mark_dirty(s);
    return s;
}

std::string sibling(const std::string &reference, const char *suffix) {
    std::string base = reference;
    // Only a closing ".png" is cut off: "box.png" with ".got.png" becomes "box.got.png". Any other
    // name gets the suffix added whole.
    if (base.size() > 4 && base.compare(base.size() - 4, 4, ".png") == 0) base.resize(base.size() - 4);
    return base + suffix;
}

// Differing pixels in red (brighter for a larger difference), the others faded grey.
Picture difference(const Picture &got, const Picture &want, int tolerance) {
    // Both pictures must have the same size, as one index runs through the two; matches_file
    // checks this first.
    Picture d{got.width, got.height, std::vector<Rgba8>(got.pixels.size())};
    for (size_t i = 0; i < got.pixels.size(); ++i) {
        int diff = channel_difference(got.pixels[i], want.pixels[i]);
        if (diff > tolerance) {
            // Red starts at 128 so that a small difference can still be seen: 3 is drawn as 128,
            // 200 as 200.
            d.pixels[i] = Rgba8{(uint8_t)std::max(128, diff), 0, 0, 255};
        } else {
            const Rgba8 &c = want.pixels[i];
            // Lays the average of the channels over white by its alpha, then keeps a quarter of
            // the contrast. Opaque black becomes 255 - 63 = 192, while white and fully transparent
            // pixels become 255.
            auto grey = (uint8_t)(255 - ((255 - (c.r + c.g + c.b) / 3) * c.a / 255) / 4);
            d.pixels[i] = Rgba8{grey, grey, grey, 255};
        }
    }
    return d;
}

}  // namespace

std::ostream &operator<<(std::ostream &os, const Rgba8 &c) {
    return os << "rgba(" << (int)c.r << ", " << (int)c.g << ", " << (int)c.b << ", " << (int)c.a << ")";
}

// Values outside 0 to 1 are clamped. 0.5 becomes 32767.5 + 0.5 = 32768, whose top 8 bits are 128.
Rgba8 rgba8(double r, double g, double b, double a) {
    // As cairo stores a colour: 16 bits rounded, then the top 8 of them.
    auto q = [](double v) { return (uint8_t)((uint32_t)(std::clamp(v, 0.0, 1.0) * 65535 + 0.5) >> 8); };
    return Rgba8{q(r), q(g), q(b), q(a)};
}

Picture picture_of(cairo_surface_t *s) {
    Picture p;
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS || cairo_image_surface_get_format(s) != CAIRO_FORMAT_ARGB32)
        return p;
    // Drawing that is still pending must reach the memory before it is read directly.
    cairo_surface_flush(s);
    p.width = cairo_image_surface_get_width(s);
    p.height = cairo_image_surface_get_height(s);
    p.pixels.resize((size_t)p.width * (size_t)p.height);
    const unsigned char *data = cairo_image_surface_get_data(s);
    int stride = cairo_image_surface_get_stride(s);
    for (int y = 0; y < p.height; ++y) {
        auto *row = reinterpret_cast<const uint32_t *>(data + (size_t)y * (size_t)stride);
        for (int x = 0; x < p.width; ++x) {
            uint32_t v = row[x], a = v >> 24;
            Rgba8 &c = p.pixels[(size_t)y * (size_t)p.width + (size_t)x];
            // With alpha 0 there is no colour to recover, and unpremultiply would divide by zero.
            if (a == 0) {
                c = Rgba8{};
            } else {
                c = Rgba8{unpremultiply(v >> 16 & 0xff, a), unpremultiply(v >> 8 & 0xff, a),
                          unpremultiply(v & 0xff, a), (uint8_t)a};
            }
        }
    }
    return p;
}

// On failure the caller's picture is left as it was.
bool picture_load(const std::string &file, Picture *p) {
    cairo_surface_t *s = cairo_image_surface_create_from_png(file.c_str());
    bool ok = cairo_surface_status(s) == CAIRO_STATUS_SUCCESS;
    if (ok) {
        // A PNG without alpha loads as RGB24; paint it into ARGB32 to read it one way.
        cairo_surface_t *argb = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, cairo_image_surface_get_width(s),
                                                           cairo_image_surface_get_height(s));
        cairo_t *cr = cairo_create(argb);
        cairo_set_source_surface(cr, s, 0, 0);
        // The source operator replaces the pixels, alpha included, instead of blending them.
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        cairo_paint(cr);
        cairo_destroy(cr);
        *p = picture_of(argb);
        cairo_surface_destroy(argb);
    }
    // Cairo returns a surface object even when loading fails, so it is destroyed on both paths.
    cairo_surface_destroy(s);
    return ok;
}

bool picture_save(const Picture &p, const std::string &file) {
    cairo_surface_t *s = surface_of(p);
    bool ok = cairo_surface_status(s) == CAIRO_STATUS_SUCCESS &&
              cairo_surface_write_to_png(s, file.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(s);
    return ok;
}

int channel_difference(const Rgba8 &a, const Rgba8 &b) {
    // The channels are widened to int before the subtraction, so it can go below zero without
    // wrapping. Alpha counts like a colour: (10, 20, 30, 255) against (12, 20, 25, 255) gives 5.
    return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b), std::abs(a.a - b.a)});
}

testing::AssertionResult pixel_is(const Picture &p, int x, int y, Rgba8 want, int tolerance) {
    return rect_is(p, x, y, 1, 1, want, tolerance);
}

testing::AssertionResult rect_is(const Picture &p, int x, int y, int width, int height, Rgba8 want,
                                 int tolerance) {
    // An empty rectangle fails too; it would otherwise pass without one pixel compared.
    if (x < 0 || y < 0 || width < 1 || height < 1 || x + width > p.width || y + height > p.height)
        return testing::AssertionFailure() << "rectangle " << x << ", " << y << ", " << width << " x " << height
                                           << " is not inside the " << p.width << " x " << p.height << " picture";
    long bad = 0;
    // Keeps the first wrong pixel in row order. The count is raised only for pixels beyond the
    // tolerance, so it is 0 just once when the position is stored.
    int fx = 0, fy = 0;
    for (int j = y; j < y + height; ++j)
        for (int i = x; i < x + width; ++i)
            if (channel_difference(p.at(i, j), want) > tolerance && bad++ == 0) fx = i, fy = j;
    if (bad == 0) return testing::AssertionSuccess();
    return testing::AssertionFailure() << bad << " of " << (long)width * height << " pixels are not " << want
                                       << "; the first at (" << fx << ", " << fy << ") is " << p.at(fx, fy);
}

std::string reference_path(const std::string &name) {
    return std::string(VORN_SOURCE_DIR) + "/tests/reference/" + name + ".png";
}

testing::AssertionResult matches_reference(const Picture &got, const std::string &name, int tolerance,
                                           long allowed) {
    return matches_file(got, reference_path(name), tolerance, allowed);
}

testing::AssertionResult matches_file(const Picture &got, const std::string &reference, int tolerance,
                                      long allowed) {
    std::string got_file = sibling(reference, ".got.png"), diff_file = sibling(reference, ".diff.png");
    std::error_code ec;
    // An error here is not reported at once; a folder that could not be made shows when the
    // picture is saved.
    std::filesystem::create_directories(std::filesystem::path(reference).parent_path(), ec);
    const char *update = std::getenv("VORN_UPDATE_REFERENCES");
    // Unset, empty and "0" all mean compare. Any other value overwrites the reference with the
    // picture drawn and passes, so nothing is checked in such a run.
    if (update && *update && std::strcmp(update, "0") != 0) {
        if (!picture_save(got, reference)) return testing::AssertionFailure() << "could not write " << reference;
        return testing::AssertionSuccess() << "wrote " << reference;
    }
    Picture want;
    // A missing reference is a failure, but the drawn picture is kept beside the expected place so
    // that it can be looked at.
    if (!picture_load(reference, &want)) {
        picture_save(got, got_file);
        return testing::AssertionFailure() << "no reference picture " << reference << "; the picture drawn is in "
                                           << got_file;
    }
    // Must come before the loop, which indexes both pictures with the size of one.
    if (want.width != got.width || want.height != got.height) {
        picture_save(got, got_file);
        return testing::AssertionFailure() << "picture is " << got.width << " x " << got.height << ", reference "
                                           << reference << " is " << want.width << " x " << want.height
                                           << "; the picture drawn is in " << got_file;
    }
    long bad = 0;
    int worst = 0;
    for (size_t i = 0; i < got.pixels.size(); ++i) {
        int d = channel_difference(got.pixels[i], want.pixels[i]);
        if (d > tolerance) ++bad;
        // Taken over all pixels, also those within the tolerance.
        worst = std::max(worst, d);
    }
    // Up to the allowed number of pixels may be off by any amount. A pass also removes the
    // pictures an earlier failure left, so those on disk belong to a test that still fails.
    if (bad <= allowed) {
        std::remove(got_file.c_str());
        std::remove(diff_file.c_str());
        return testing::AssertionSuccess();
    }
    picture_save(got, got_file);
    picture_save(difference(got, want, tolerance), diff_file);
    return testing::AssertionFailure() << bad << " pixels differ from " << reference << " by more than " << tolerance
                                       << " (largest difference " << worst << "); see " << got_file << " and "
                                       << diff_file;
}

}  // namespace testpic
