#include "RoutePainter.h"

#include <algorithm>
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

double clampUnit(double value)
{
    return value <= 0 ? 0 : (value >= 1 ? 1 : value);
}

// Paints one straight run of a stroke into the image, keeping each pixel's
// larger coverage. Coverage falls off over one pixel across the stroke's
// edges; open ends are cut square (butt), ends shared with a neighbouring run
// are rounded so that the runs join without a notch.
void rasteriseRun(QImage &image, QPointF from, QPointF to, double halfWidth, bool squareStart, bool squareEnd)
{
    const double dx = to.x() - from.x();
    const double dy = to.y() - from.y();
    const double length = std::hypot(dx, dy);
    if (length < 1e-9)
        return;
    const double ux = dx / length;
    const double uy = dy / length;
    const double reach = halfWidth + 0.5;

    const int width = image.width();
    const int height = image.height();
    const int top = std::max(0, static_cast<int>(std::floor(std::min(from.y(), to.y()) - reach - 0.5)));
    const int bottom = std::min(height - 1, static_cast<int>(std::ceil(std::max(from.y(), to.y()) + reach)));
    const double left = std::min(from.x(), to.x()) - reach - 0.5;
    const double right = std::max(from.x(), to.x()) + reach;

    for (int y = top; y <= bottom; ++y) {
        const double py = y + 0.5 - from.y();
        // The pixels of this row that can lie within `reach` of the run: across
        // the stroke |x·uy − py·ux| ≤ reach, along it −reach ≤ x·ux + py·uy ≤ length + reach.
        double low = left - from.x();
        double high = right - from.x();
        const auto limit = [&](double coefficient, double constant, double lowest, double highest) {
            // lowest ≤ coefficient·x + constant ≤ highest
            if (std::fabs(coefficient) < 1e-12) {
                if (constant < lowest || constant > highest)
                    high = low - 1;
                return;
            }
            double a = (lowest - constant) / coefficient;
            double b = (highest - constant) / coefficient;
            if (a > b)
                std::swap(a, b);
            low = std::max(low, a);
            high = std::min(high, b);
        };
        limit(uy, -py * ux, -reach, reach);
        limit(ux, py * uy, -reach, length + reach);
        if (high < low)
            continue;
        const int firstX = std::max(0, static_cast<int>(std::floor(from.x() + low - 0.5)));
        const int lastX = std::min(width - 1, static_cast<int>(std::ceil(from.x() + high)));
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = firstX; x <= lastX; ++x) {
            const double px = x + 0.5 - from.x();
            const double along = px * ux + py * uy;
            double coverage;
            if (along < 0) {
                coverage = squareStart ? std::min(clampUnit(reach - std::fabs(px * uy - py * ux)), clampUnit(along + 0.5))
                                       : clampUnit(reach - std::hypot(px, py));
            } else if (along > length) {
                coverage = squareEnd ? std::min(clampUnit(reach - std::fabs(px * uy - py * ux)),
                                                clampUnit(length - along + 0.5))
                                     : clampUnit(reach - std::hypot(px - dx, py - dy));
            } else {
                coverage = clampUnit(reach - std::fabs(px * uy - py * ux));
            }
            const int alpha = static_cast<int>(coverage * 255 + 0.5);
            if (alpha > qAlpha(line[x])) {
                // The accent orange (255, 74, 0), premultiplied by the coverage.
                line[x] = qRgba(alpha, (74 * alpha + 127) / 255, 0, alpha);
            }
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
    polylines.starts.push_back(polylines.vertices.size());
    for (std::size_t p = 0; p + 1 < polylines.starts.size(); ++p) {
        const std::size_t first = polylines.starts[p];
        const std::size_t end = polylines.starts[p + 1];
        for (std::size_t i = first; i + 1 < end; ++i)
            rasteriseRun(image, polylines.vertices[i], polylines.vertices[i + 1], halfWidth, i == first, i + 2 == end);
    }
    return image;
}

} // namespace kestrowan
