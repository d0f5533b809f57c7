#include "ScreenFit.h"

#include <QtGlobal>

namespace {
// One axis: the length bounded by the area's, the start moved so that start + length stays in it.
// Sums are taken in 64 bits because saved values may be anywhere in the int range.
void FitAxis(int& start, int& length, int areaStart, int areaLength)
{
    length = qBound(1, length, qMax(1, areaLength));
    const qint64 lastStart = qint64(areaStart) + areaLength - length;
    start = int(qBound(qint64(areaStart), qint64(start), qMax(qint64(areaStart), lastStart)));
}
}

QRect FitIntoArea(int left, int top, int width, int height, const QRect& area)
{
    FitAxis(left, width, area.left(), area.width());
    FitAxis(top, height, area.top(), area.height());
    return {left, top, width, height};
}
