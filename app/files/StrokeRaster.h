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
#include <QSizeF>

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <stop_token>
#include <vector>

namespace kestrowan {

// The size in device pixels of a picture of `size` logical pixels.
QSize devicePixels(QSizeF size, qreal devicePixelRatio);

// A transparent picture of `size` logical pixels at `devicePixelRatio`, to
// paint on; null when it has no pixel. Throws std::bad_alloc when there is no
// memory for it.
QImage transparentPicture(QSizeF size, qreal devicePixelRatio);

// The coverage of a picture of width × height device pixels, one 32-bit cell
// per pixel, to which strokes are added; turned into a picture of one colour at
// the end, in the same memory.
class StrokeCells {
public:
    // All empty. isNull() when there is no memory for it or no pixel.
    explicit StrokeCells(QSize pixels);

    bool isNull() const { return !m_cells; }
    QSize pixels() const { return m_pixels; }

    // How many strokes may lie on one pixel of these cells; past it, the sums
    // that give the coverage would overflow. A vertex of a stroked polyline
    // adds at most two (its step and its turn).
    static constexpr std::int64_t maxWinding = 1 << 18;

    // Adds the stroke of a polyline in device pixels as QPainter strokes it
    // antialiased with a pen of `width` pixels, flat caps and mitred joins
    // that reach at most `miterLimit` pixels past a corner.
    void stroke(std::span<const QPointF> vertices, double width, double miterLimit);

    // The picture: `colour` (opaque) premultiplied by the coverage of these
    // cells together with that of `others` (all of the same size), clipped to
    // full where strokes overlap. Built in these cells' memory, which the
    // picture takes over; null for null cells, and null when `stop` is
    // requested meanwhile (checked per band of rows).
    QImage toImage(QColor colour, qreal devicePixelRatio, std::span<const StrokeCells *const> others = {},
                   std::stop_token stop = {}) &&;

private:
    friend class PieceStroke;

    LargeBuffer<std::uint32_t> m_cells;
    QSize m_pixels;
};

// A stroke added piece by piece, for lines whose ink covers the picture many
// times over (a track that zigzags across the whole area millions of times):
// every step of the line is a band of short rectangles and every turn the
// wedge of its mitre, which together add up to the coverage of
// `StrokeCells::stroke`'s outline, overlaps included. Unlike that outline,
// no edge ties the pieces together, so a piece that is the same in device
// pixels (to a sixteenth of a pixel; past 64 pictures' worth of work, to a
// pixel) as one drawn recently is only counted, and added once with the
// weight of its repeats; a piece is left out when every pixel it could touch
// is already fully covered. The work is then bounded by the picture rather
// than by the length of the line.
//
// Every piece is convex and added with the same orientation, so coverage only
// grows and a full pixel stays full. Each time the full tiles are found, the
// coverage beyond full is cut back, so that however many pieces come, the
// sums stay within `StrokeCells::maxWinding`.
class PieceStroke {
public:
    // `width` and `miterLimit` in device pixels, as for `StrokeCells::stroke`.
    PieceStroke(StrokeCells &cells, double width, double miterLimit);

    // Starts a polyline at `point`.
    void moveTo(QPointF point);
    // Adds a step to `point` and the turn from the step before.
    void lineTo(QPointF point);
    // Adds the repeats still counted; call once the line is complete.
    void finish();

private:
    struct RecentPiece {
        std::uint64_t hash = 0; // 0: an empty place
        std::uint32_t repeats = 0; // since the piece was last added
    };
    // Where a repeated piece lies, taken at its first repeat: apart from the
    // hashes and left uninitialised, so that a track without repeats never
    // touches its memory.
    struct RepeatedShape {
        bool join;
        float geometry[6]; // a step's two ends; a turn's vertex and its two directions
    };

    void addSegment(QPointF from, QPointF to);
    void addJoin(QPointF vertex, QPointF in, QPointF out);
    void drawSegment(QPointF from, QPointF to, std::int64_t weight);
    void drawJoin(QPointF vertex, QPointF in, QPointF out, std::int64_t weight);
    // Counts a repeat of a recent piece and is true; otherwise remembers the
    // piece, to be drawn by the caller, in place of the one it displaces.
    bool remember(std::uint64_t hash, bool join, std::array<QPointF, 3> geometry);
    void drawRepeats(std::size_t place);
    // Whether every pixel a piece within these bounds could change is full.
    bool covered(double left, double top, double right, double bottom);
    void addConvex(std::span<const QPointF> polygon, std::int64_t weight);
    void findFullTiles();

    StrokeCells &m_cells;
    double m_halfWidth;
    double m_limit;
    double m_grid; // pieces are compared on a grid of 1 / m_grid pixels
    QPointF m_last;
    QPointF m_direction;
    bool m_hasDirection = false;
    std::vector<RecentPiece> m_recent;
    std::unique_ptr<RepeatedShape[]> m_shapes; // beside m_recent
    // Per tile of 8 × 8 pixels, summed: how many tiles up to it are not full.
    std::vector<std::int32_t> m_notFull;
    int m_tileColumns = 0;
    int m_tileRows = 0;
    double m_workSinceTiles = 0;
    double m_work = 0;
    std::int64_t m_windingSinceTiles = 0; // the weights added since

};

} // namespace kestrowan
