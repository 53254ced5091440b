#pragma once

// Antialiased strokes of long polylines, drawn without QPainter. QPainter's
// rasteriser sorts the edges of every scan line, which makes a stroke of
// thousands of crossing segments (a route, a power line) take seconds; this
// one is linear in the length of the outline and gives the same picture.

#include "LargeMemory.h"

#include <QColor>
#include <QImage>
#include <QPointF>
#include <QSize>

#include <span>

namespace kestrowan {

// The coverage of a picture of width × height device pixels, one float per
// pixel, to which strokes are added; turned into a picture of one colour at
// the end, in the same memory.
class StrokeCells {
public:
    // All empty. isNull() when there is no memory for it or no pixel.
    explicit StrokeCells(QSize pixels);

    bool isNull() const { return !m_cells; }
    QSize pixels() const { return m_pixels; }

    // Adds the stroke of a polyline in device pixels as QPainter strokes it
    // antialiased with a pen of `width` pixels, flat caps and mitred joins
    // that reach at most `miterLimit` pixels past a corner.
    void stroke(std::span<const QPointF> vertices, double width, double miterLimit);

    // The picture: `colour` (opaque) premultiplied by the coverage of these
    // cells together with that of `others` (all of the same size), clipped to
    // full where strokes overlap. Built in these cells' memory, which the
    // picture takes over; null for null cells.
    QImage toImage(QColor colour, qreal devicePixelRatio, std::span<const StrokeCells *const> others = {}) &&;

private:
    LargeBuffer<float> m_cells;
    QSize m_pixels;
};

} // namespace kestrowan
