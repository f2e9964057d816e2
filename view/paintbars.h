// paintbars.h: where the elements of a view land on whole view units, and which of them
// draw anything. The rounding is the view's own: element i starts at trunc(i / n * W + 0.5)
// and is trunc((i + 1) / n * W - x + 0.5) wide, less the gap unless it is the last one drawn.
// Both walks below use these two functions, so they agree to the last bit.
#pragma once

#include <cmath>
#include <cstdint>

// Left edge of element i of n over the width w, in whole view units.
inline double paintbars_x(int64_t i, double n, double w) {
    return std::trunc(static_cast<double>(i) / n * w + 0.5);
}

// Width of element i whose left edge is x; the gap is left out of the last element drawn.
inline double paintbars_w(int64_t i, double n, double w, double x, double gap, bool islast) {
    double width = std::trunc(static_cast<double>(i + 1) / n * w - x + 0.5);
    return islast ? width : width - gap;
}

// The reference walk: every element from start to last, in order, with its edge and width,
// whether or not the width is 0. It costs one step per element.
template <class F>
void paintbars_literal(int64_t start, int64_t last, int64_t n, double w, double gap, F &&f) {
    const double dn = static_cast<double>(n);
    for (int64_t i = start; i <= last; ++i) {
        double x = paintbars_x(i, dn, w);
        f(i, x, paintbars_w(i, dn, w, x, gap, i == last));
    }
}

// The runs of the reference walk: the elements that share one left edge, f(i, end, x) for
// the elements from i up to end (exclusive) on edge x, in order, at a cost that grows with
// the width, not with n. Without a gap the left edge never decreases with i (each of its steps
// rounds a quantity that does not), so there is one run per unit of width at most. Each run's
// end is estimated from the exact ratio and corrected against the rounding itself, so the
// estimate only has to be close. A width that is not positive and finite has no runs.
template <class F>
void paintbars_runs(int64_t start, int64_t last, int64_t n, double w, F &&f) {
    if (!(w > 0.0) || !std::isfinite(w) || n <= 0) return;
    const double dn = static_cast<double>(n);
    int64_t i = start;
    while (i <= last) {
        const double x = paintbars_x(i, dn, w);
        // First index past the run: the exact place where the edge reaches x + 1.
        double guess = std::ceil((x + 0.5) * dn / w);
        int64_t end = guess <= static_cast<double>(i + 1)  ? i + 1
                      : guess >= static_cast<double>(last + 1) ? last + 1
                                                            : static_cast<int64_t>(guess);
        while (end - 1 > i && paintbars_x(end - 1, dn, w) > x) --end;
        while (end <= last && paintbars_x(end, dn, w) <= x) ++end;
        f(i, end, x);
        i = end;
    }
}

// The walk that paints: the elements of the reference walk whose width is not 0, in the same
// order with the same edges and widths. Inside a run (above) the width rounds a quantity that
// grows with i, so the elements that draw are the run's last few (nearly always its last one
// alone). With a gap the elements are more than two units wide, so the reference walk is as
// cheap; it is used there.
template <class F>
void paintbars_visible(int64_t start, int64_t last, int64_t n, double w, double gap, F &&f) {
    if (gap != 0.0) {
        paintbars_literal(start, last, n, w, gap, [&](int64_t i, double x, double width) {
            if (width != 0.0) f(i, x, width);
        });
        return;
    }
    const double dn = static_cast<double>(n);
    paintbars_runs(start, last, n, w, [&](int64_t i, int64_t end, double x) {
        int64_t from = end;  // first element of the run that draws
        while (from > i && paintbars_w(from - 1, dn, w, x, 0.0, true) >= 1.0) --from;
        for (int64_t k = from; k < end; ++k) f(k, x, paintbars_w(k, dn, w, x, 0.0, true));
    });
}
