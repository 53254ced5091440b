#include "RoutePainter.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace kestrowan {

namespace {

constexpr double pi = 3.141592653589793;
constexpr double margin = 24.0;
constexpr double smallestSpan = 0.00001;
// How far a merged run may pass from any point it stands for, in device pixels.
constexpr double mergeTolerance = 0.2;

double cross(double ax, double ay, double bx, double by)
{
    return ax * by - ay * bx;
}

// Polylines in device pixels: vertices, and where each polyline starts.
struct Polylines {
    std::vector<QPointF> vertices;
    std::vector<std::size_t> starts;
};

// Merges a stream of points into straight runs. A run from its anchor is
// extended to the next point while every point since the anchor stays within
// the tolerance of the line to it; the directions that allow that form a cone
// that narrows with every point, so each point costs a few multiplications.
class RunMerger {
public:
    explicit RunMerger(Polylines &out) : m_out(out) {}

    void startPolyline(QPointF point)
    {
        finish();
        m_out.starts.push_back(m_out.vertices.size());
        m_out.vertices.push_back(point);
        m_anchor = point;
        m_end = point;
        m_hasCone = false;
    }

    void add(QPointF point)
    {
        if (!accept(point)) {
            // The run ends at the last point it could reach; the next starts there.
            m_out.vertices.push_back(m_end);
            m_anchor = m_end;
            m_hasCone = false;
            accept(point);
        }
    }

    // Closes the open polyline with its last reached point.
    void finish()
    {
        if (!m_out.starts.empty() && m_out.vertices.size() > m_out.starts.back()
            && m_out.vertices.back() != m_end)
            m_out.vertices.push_back(m_end);
    }

private:
    bool accept(QPointF point)
    {
        const double dx = point.x() - m_anchor.x();
        const double dy = point.y() - m_anchor.y();
        const double squared = dx * dx + dy * dy;
        if (squared <= mergeTolerance * mergeTolerance) {
            // Next to the anchor: any run from it passes close enough.
            if (!m_hasCone)
                m_end = point;
            return true;
        }
        const double distance = std::sqrt(squared);
        const double ux = dx / distance;
        const double uy = dy / distance;
        const double sine = mergeTolerance / distance;
        const double cosine = std::sqrt(1.0 - sine * sine);
        // The directions from the anchor that pass within the tolerance of this point.
        const double leftX = ux * cosine - uy * sine, leftY = uy * cosine + ux * sine;
        const double rightX = ux * cosine + uy * sine, rightY = uy * cosine - ux * sine;
        if (!m_hasCone) {
            m_leftX = leftX, m_leftY = leftY, m_rightX = rightX, m_rightY = rightY;
            m_reach = distance;
            m_hasCone = true;
            m_end = point;
            return true;
        }
        const bool inside = cross(m_rightX, m_rightY, dx, dy) >= 0 && cross(m_leftX, m_leftY, dx, dy) <= 0
                            && (m_leftX + m_rightX) * dx + (m_leftY + m_rightY) * dy > 0
                            && distance >= m_reach - mergeTolerance;
        if (!inside)
            return false;
        if (cross(m_leftX, m_leftY, leftX, leftY) < 0)
            m_leftX = leftX, m_leftY = leftY;
        if (cross(m_rightX, m_rightY, rightX, rightY) > 0)
            m_rightX = rightX, m_rightY = rightY;
        m_reach = std::max(m_reach, distance);
        m_end = point;
        return true;
    }

    Polylines &m_out;
    QPointF m_anchor;
    QPointF m_end;
    bool m_hasCone = false;
    double m_leftX = 0, m_leftY = 0, m_rightX = 0, m_rightY = 0;
    double m_reach = 0;
};

// Paints a convex polygon into the image in the accent orange, keeping each
// pixel's larger coverage. Across an outer edge a pixel's coverage falls off
// linearly over one pixel: one minus its centre's distance beyond that edge,
// from half a pixel inside to half a pixel outside. An inner edge, where the
// piece meets the next piece of the same stroke, cuts sharply at the pixel
// centres instead, so that the pieces on both sides of it share its pixels
// out and together cover them fully. The stroke is the union of its pieces
// (each run and each join).
void fillConvex(QImage &image, std::span<const QPointF> corners, std::span<const bool> inner)
{
    struct Edge {
        double nx, ny, offset; // outside where nx·x + ny·y − offset > 0
        bool inner;
    };
    std::array<Edge, 8> edges{};
    std::size_t edgeCount = 0;
    double area = 0;
    for (std::size_t i = 0; i < corners.size(); ++i)
        area += cross(corners[i].x(), corners[i].y(), corners[(i + 1) % corners.size()].x(),
                      corners[(i + 1) % corners.size()].y());
    if (std::fabs(area) < 1e-12)
        return;
    const double orientation = area > 0 ? 1.0 : -1.0;
    double top = corners[0].y(), bottom = top, left = corners[0].x(), right = left;
    for (std::size_t i = 0; i < corners.size(); ++i) {
        const QPointF a = corners[i];
        const QPointF b = corners[(i + 1) % corners.size()];
        top = std::min(top, a.y()), bottom = std::max(bottom, a.y());
        left = std::min(left, a.x()), right = std::max(right, a.x());
        const double length = std::hypot(b.x() - a.x(), b.y() - a.y());
        if (length < 1e-12)
            continue;
        // With counter-clockwise corners (positive area) the outside lies to
        // the right of each edge.
        const double nx = orientation * (b.y() - a.y()) / length;
        const double ny = -orientation * (b.x() - a.x()) / length;
        edges[edgeCount++] = {nx, ny, nx * a.x() + ny * a.y(), inner[i]};
    }

    const int firstRow = std::max(0, static_cast<int>(std::floor(top - 1)));
    const int lastRow = std::min(image.height() - 1, static_cast<int>(std::ceil(bottom)));
    for (int y = firstRow; y <= lastRow; ++y) {
        const double cy = y + 0.5;
        // The pixel centres of this row within half a pixel of every edge.
        double low = left - 1, high = right + 1;
        for (std::size_t e = 0; e < edgeCount; ++e) {
            const Edge &edge = edges[e];
            const double room = (edge.inner ? 0.0 : 0.5) + edge.offset - edge.ny * cy; // nx·x < room
            if (std::fabs(edge.nx) < 1e-12) {
                if (room <= 0)
                    high = low - 1;
            } else if (edge.nx > 0) {
                high = std::min(high, room / edge.nx);
            } else {
                low = std::max(low, room / edge.nx);
            }
        }
        if (high <= low)
            continue;
        const int firstX = std::max(0, static_cast<int>(std::floor(low - 0.5)));
        const int lastX = std::min(image.width() - 1, static_cast<int>(std::ceil(high - 0.5)));
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = firstX; x <= lastX; ++x) {
            const double cx = x + 0.5;
            double outside = -1e9;
            bool cut = false;
            for (std::size_t e = 0; e < edgeCount; ++e) {
                const double distance = edges[e].nx * cx + edges[e].ny * cy - edges[e].offset;
                if (edges[e].inner)
                    cut = cut || distance > 0;
                else
                    outside = std::max(outside, distance);
            }
            if (cut)
                continue;
            const double coverage = std::clamp(0.5 - outside, 0.0, 1.0);
            const int alpha = static_cast<int>(coverage * 255 + 0.5);
            if (alpha > qAlpha(line[x])) {
                // The accent orange (255, 74, 0), premultiplied by the coverage.
                line[x] = qRgba(alpha, (74 * alpha + 127) / 255, 0, alpha);
            }
        }
    }
}

// One straight run of the stroke; an end that starts or ends its line is cut
// square, one shared with the next run is an inner edge.
void fillRun(QImage &image, QPointF from, QPointF to, double halfWidth, bool joinedBefore, bool joinedAfter)
{
    const double length = std::hypot(to.x() - from.x(), to.y() - from.y());
    if (length < 1e-12)
        return;
    const QPointF normal(-(to.y() - from.y()) / length * halfWidth, (to.x() - from.x()) / length * halfWidth);
    const std::array<QPointF, 4> corners{from + normal, to + normal, to - normal, from - normal};
    const std::array<bool, 4> inner{false, joinedAfter, false, joinedBefore};
    fillConvex(image, corners, inner);
}

// The mitred join where a run from `before` through `at` turns towards
// `after`: on the outer side of the turn, the offset edges of the two runs are
// extended until they meet; where they would meet further than `limit` from
// the runs' corners, each is extended by `limit` only and the tip is cut off.
void fillJoin(QImage &image, QPointF before, QPointF at, QPointF after, double halfWidth, double limit)
{
    const double length1 = std::hypot(at.x() - before.x(), at.y() - before.y());
    const double length2 = std::hypot(after.x() - at.x(), after.y() - at.y());
    if (length1 < 1e-12 || length2 < 1e-12)
        return;
    const QPointF u1 = (at - before) / length1;
    const QPointF u2 = (after - at) / length2;
    const double turn = cross(u1.x(), u1.y(), u2.x(), u2.y());
    const double straight = u1.x() * u2.x() + u1.y() * u2.y();
    if (std::fabs(turn) < 1e-12 && straight > 0)
        return; // straight on: the runs meet edge to edge
    // The outer side is the one the path turns away from; a full reversal has two.
    for (double side : {-1.0, 1.0}) {
        if (turn * side > 1e-12)
            continue;
        const QPointF n1(-u1.y() * side * halfWidth, u1.x() * side * halfWidth);
        const QPointF n2(-u2.y() * side * halfWidth, u2.x() * side * halfWidth);
        const QPointF a = at + n1;
        const QPointF b = at + n2;
        const QPointF ab = b - a;
        const double reach = std::fabs(turn) < 1e-12 ? limit + 1 : cross(ab.x(), ab.y(), u2.x(), u2.y()) / turn;
        if (reach > limit || reach < 0) {
            const std::array<QPointF, 5> corners{at, a, a + u1 * limit, b - u2 * limit, b};
            const std::array<bool, 5> inner{true, false, false, false, true};
            fillConvex(image, corners, inner);
        } else {
            const std::array<QPointF, 4> corners{at, a, a + u1 * reach, b};
            const std::array<bool, 4> inner{true, false, false, true};
            fillConvex(image, corners, inner);
        }
    }
}

} // namespace

std::optional<RouteProjection> routeProjection(std::span<const TrackPoint> points, QSizeF size)
{
    if (points.empty())
        return std::nullopt;
    double latitudeSum = 0;
    for (const TrackPoint &point : points)
        latitudeSum += point.latitude;
    const double meanLatitude = latitudeSum / static_cast<double>(points.size());

    RouteProjection projection;
    projection.factor = std::clamp(std::fabs(std::cos(meanLatitude * pi / 180)), 0.01, 1.0);
    double minX = points.front().longitude * projection.factor, maxX = minX;
    double minY = points.front().latitude, maxY = minY;
    for (const TrackPoint &point : points) {
        const double x = point.longitude * projection.factor;
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minY = std::min(minY, point.latitude);
        maxY = std::max(maxY, point.latitude);
    }
    const double spanX = maxX - minX;
    const double spanY = maxY - minY;
    const double width = size.width();
    const double height = size.height();
    projection.minX = minX;
    projection.minY = minY;
    projection.scale = std::min((width - 2 * margin) / std::max(spanX, smallestSpan),
                                (height - 2 * margin) / std::max(spanY, smallestSpan));
    projection.offsetX = (width - spanX * projection.scale) / 2;
    projection.offsetY = (height - spanY * projection.scale) / 2;
    projection.height = height;
    return projection;
}

QList<QPolygonF> routeSubpaths(std::span<const TrackPoint> points, QSizeF size)
{
    QList<QPolygonF> subpaths;
    const auto projection = routeProjection(points, size);
    if (!projection)
        return subpaths;
    for (std::size_t i = 0; i < points.size(); ++i) {
        if (i == 0 || points[i].segment != points[i - 1].segment)
            subpaths.append(QPolygonF());
        subpaths.back().append(projection->map(points[i]));
    }
    return subpaths;
}

QImage RoutePainter::render(QSizeF size, qreal devicePixelRatio) const
{
    const QSize pixels(std::max(0, qRound(size.width() * devicePixelRatio)),
                       std::max(0, qRound(size.height() * devicePixelRatio)));
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return image;
    image.setDevicePixelRatio(devicePixelRatio);
    image.fill(Qt::transparent);
    if (!m_points)
        return image;
    const std::span<const TrackPoint> points(*m_points);
    const auto projection = routeProjection(points, size);
    if (!projection)
        return image;

    Polylines polylines;
    RunMerger merger(polylines);
    for (std::size_t i = 0; i < points.size(); ++i) {
        const QPointF device = projection->map(points[i]) * devicePixelRatio;
        if (i == 0 || points[i].segment != points[i - 1].segment)
            merger.startPolyline(device);
        else
            merger.add(device);
    }
    merger.finish();

    const double halfWidth = routeStrokeWidth * devicePixelRatio / 2;
    const double miterLimit = routeMiterLimit * routeStrokeWidth * devicePixelRatio;
    const auto &vertices = polylines.vertices;
    polylines.starts.push_back(vertices.size());
    for (std::size_t p = 0; p + 1 < polylines.starts.size(); ++p) {
        const std::size_t first = polylines.starts[p];
        const std::size_t end = polylines.starts[p + 1];
        for (std::size_t i = first; i + 1 < end; ++i) {
            fillRun(image, vertices[i], vertices[i + 1], halfWidth, i > first, i + 2 < end);
            if (i + 2 < end)
                fillJoin(image, vertices[i], vertices[i + 1], vertices[i + 2], halfWidth, miterLimit);
        }
    }
    return image;
}

} // namespace kestrowan
