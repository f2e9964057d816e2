// axes.h: the view's scale: value labels along its left edge and index labels along its
// bottom (the `axes` attribute), and lines at the same steps (`grid`), drawn over the
// background and under the values. The steps are 1, 2 or 5 times a power of ten, the smallest
// that keeps the labels GRAFEL_AXIS_ACROSS pixels apart across and GRAFEL_AXIS_UPDOWN up and
// down at the view's size, zoom and scroll; with note names, the value labels stand at C's.
#pragma once

#include "view/paint.h"

#include <cstdint>

constexpr double GRAFEL_AXIS_ACROSS = 40;
constexpr double GRAFEL_AXIS_UPDOWN = 20;

// The smallest step of 1, 2 or 5 times a power of ten (at least 1) that puts labels `least`
// pixels apart where one unit is `unit` pixels; with `octaves`, that many octaves (12 units
// each) instead. 0 where no step does (a unit that is no positive number).
int64_t grafel_axis_step(double unit, double least, bool octaves = false);

// The steps of a view's index labels and value labels in frame f, as the paint draws them.
struct grafel_axissteps {
    int64_t index, value;
};
grafel_axissteps grafel_axis_steps(const grafel *x, const grafel_frame &f);

// The grid and the labels the view's attributes ask for, on the paint's content layer (its
// view transform set, which the drawing leaves as it found it).
void grafel_drawaxes(grafel *x, vn_graphics *g, const grafel_paintframe &p);
