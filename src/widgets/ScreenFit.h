// Fitting a saved window rectangle into the screen area it will be shown on, so that a settings
// file holding absurd sizes or positions cannot make a window larger than the screen or lose it
// off the screen's edge.
#pragma once

#include <QRect>

// The saved rectangle (any ints, even ones whose sum overflows) shrunk to at most the area's
// size, at least one pixel each way, and moved the least distance that puts it inside the area.
QRect FitIntoArea(int left, int top, int width, int height, const QRect& area);
