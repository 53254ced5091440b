#pragma once

// The route sketch: the track's points as lines in an area, from the
// coordinates alone (no map), east to the right and north up, each GPX segment
// or route a line of its own.

#include "Activity.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QPointF>
#include <QPolygonF>
#include <QSizeF>

#include <cstddef>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <stop_token>
#include <vector>

namespace kestrowan {

// The line colour of both drawings.
inline const QColor drawingAccent{0xFF, 0x4A, 0x00};
inline constexpr double routeStrokeWidth = 3.0;
// A marked stretch is drawn over the sketch this wide, so that the sketch's
// own line does not show at its edges.
inline constexpr double stretchStrokeWidth = 5.0;
// How far a mitred corner may reach, in stroke widths (QPen's default).
inline constexpr double routeMiterLimit = 2.0;

// How track coordinates land in an area: longitudes are shrunk by the cosine
// of the mean latitude so east-west distances keep their proportion, one scale
// serves both axes, and the route's bounding box is centred with 24 units free
// on each side along the axis that limits the scale.
struct RouteProjection {
    double factor = 1.0; // longitude factor, within 0.01 to 1
    double minX = 0.0;
    double minY = 0.0;
    double scale = 1.0;
    double offsetX = 0.0;
    double offsetY = 0.0;
    double height = 0.0;

    QPointF map(const TrackPoint &point) const
    {
        return {(point.longitude * factor - minX) * scale + offsetX,
                (height - offsetY) - (point.latitude - minY) * scale};
    }
};

// The projection of `points` into an area of `size` logical units; nothing for
// no points.
std::optional<RouteProjection> routeProjection(std::span<const TrackPoint> points, QSizeF size);

// Every point in logical units, one polyline per run of equal `segment`s, in
// list order: the exact geometry the sketch stands for.
QList<QPolygonF> routeSubpaths(std::span<const TrackPoint> points, QSizeF size);

// One drawing of a list of points. The list is shared with the summary and only
// read, so the painter is cheap to make anew on every rebuild.
class RoutePainter {
public:
    explicit RoutePainter(std::shared_ptr<const std::vector<TrackPoint>> points = {})
        : m_points(std::move(points))
    {
    }

    // A stretch of the track, points [first, end), placed as the whole
    // track's sketch places them and stroked in `colour`, `width` units wide:
    // what lies over the sketch to mark a lap or an effort.
    RoutePainter(std::shared_ptr<const std::vector<TrackPoint>> points, std::size_t first, std::size_t end,
                 QColor colour, double width)
        : m_points(std::move(points)), m_first(first), m_end(end), m_colour(colour), m_width(width)
    {
    }

    const std::shared_ptr<const std::vector<TrackPoint>> &points() const { return m_points; }

    // Only another list needs another drawing: a rebuild with the same summary
    // keeps what is drawn. (A stretch also needs one for another stretch or
    // colour.)
    bool shouldRepaint(const RoutePainter &previous) const
    {
        return previous.m_points != m_points || previous.m_first != m_first || previous.m_end != m_end
            || previous.m_colour != m_colour || previous.m_width != m_width;
    }

    // The sketch for an area of `size` logical units at a device pixel ratio,
    // as a premultiplied image of size × ratio pixels: the lines stroked 3 units
    // wide with butt ends, transparent elsewhere.
    //
    // Stroking a million points with QPainter at that width takes seconds, so
    // the points are first merged into straight runs that stay within a tenth
    // of a device pixel of every point (sharp turns are kept as they are), and
    // the runs' stroke outline, built as QPainter's stroker builds it, is then
    // filled by accumulating each edge's area. The result differs from
    // QPainter's stroke of every point in well under 1 % of its pixels. Runs
    // whose ink would cover the area many times over are drawn piece by
    // piece, leaving out repeats and pieces over full pixels
    // (`PieceStroke`), so that the work stays bounded by the picture.
    // Safe to call on any thread; linear in the number of points. A null
    // image when `stop` is requested meanwhile (checked per run of points and
    // per band of rows); std::bad_alloc when there is no memory for the
    // picture.
    QImage render(QSizeF size, qreal devicePixelRatio, std::stop_token stop = {}) const;

private:
    std::shared_ptr<const std::vector<TrackPoint>> m_points;
    std::size_t m_first = 0;
    std::size_t m_end = std::numeric_limits<std::size_t>::max();
    QColor m_colour = drawingAccent;
    double m_width = routeStrokeWidth;
};

} // namespace kestrowan
