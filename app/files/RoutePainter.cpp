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
constexpr double mergeTolerance = 0.1;

// (std::hypot guards against overflow that pixel coordinates never reach,
// at several times the cost.)
double length(double x, double y)
{
    return std::sqrt(x * x + y * y);
}

double cross(double ax, double ay, double bx, double by)
{
    return ax * by - ay * bx;
}

// The cosine of the turn between two steps (about 14°) beyond which the turn
// is kept as it is: the stroke's outline bends visibly at sharper corners.
constexpr double sharpTurn = 0.97;

// Polylines in device pixels: vertices, and where each polyline starts.
struct Polylines {
    std::vector<QPointF> vertices;
    std::vector<std::size_t> starts;
};

// Merges a stream of points into straight runs. A run from its anchor is
// extended to the next point while every point since the anchor stays within
// the tolerance of the line to it; the directions that allow that form a cone
// that narrows with every point, so each point costs a few multiplications.
// A sharp turn is kept with both its steps however short they are: a mitred
// corner there reaches out up to two stroke widths in the steps' directions,
// which a merged run would lose (GPS jitter while standing still is full of
// them).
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
        m_previous = point;
        m_hasStep = false;
    }

    void add(QPointF point)
    {
        const double stepX = point.x() - m_previous.x();
        const double stepY = point.y() - m_previous.y();
        const double step = length(stepX, stepY);
        if (step == 0)
            return; // a repeated point adds nothing to a stroke
        const bool sharp = m_hasStep && (stepX * m_stepX + stepY * m_stepY) < sharpTurn * step;
        m_stepX = stepX / step;
        m_stepY = stepY / step;
        m_hasStep = true;
        const QPointF previous = m_previous;
        m_previous = point;
        if (sharp) {
            // Both steps of the turn are kept as they are, so the corner has
            // its true directions.
            if (m_out.vertices.back() != m_end)
                m_out.vertices.push_back(m_end);
            if (m_end != previous)
                m_out.vertices.push_back(previous);
            m_out.vertices.push_back(point);
            m_anchor = point;
            m_end = point;
            m_hasCone = false;
            return;
        }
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
    QPointF m_previous;
    bool m_hasStep = false;
    double m_stepX = 0, m_stepY = 0;
    QPointF m_anchor;
    QPointF m_end;
    bool m_hasCone = false;
    double m_leftX = 0, m_leftY = 0, m_rightX = 0, m_rightY = 0;
    double m_reach = 0;
};

// Coverage of the area inside closed outlines, accumulated edge by edge: each
// edge adds, to every pixel it crosses and to the pixels on its right, its
// signed share of area; a running sum along each row then gives the pixel's
// winding-weighted coverage. Where outlines overlap or loop, as the outline of
// a stroke does at every turn, the magnitude is clipped to full, which fills
// every region of non-zero winding. Linear in the length of the edges.
class CoverageAccumulator {
public:
    CoverageAccumulator(int width, int height)
        : m_width(width), m_height(height), m_cells(static_cast<std::size_t>(width + 2) * height, 0.0f)
    {
    }

    void addEdge(QPointF from, QPointF to)
    {
        // Area left of the image belongs to its first column, so x is clamped.
        double x0 = std::clamp(from.x(), 0.0, double(m_width));
        double y0 = from.y();
        double x1 = std::clamp(to.x(), 0.0, double(m_width));
        double y1 = to.y();
        if (y0 == y1)
            return;
        float direction = 1.0f;
        if (y0 > y1) {
            std::swap(x0, x1);
            std::swap(y0, y1);
            direction = -1.0f;
        }
        const double slope = (x1 - x0) / (y1 - y0);
        double x = x0;
        if (y0 < 0) {
            x -= y0 * slope;
            y0 = 0;
        }
        const int lastRow = std::min(m_height, static_cast<int>(std::ceil(y1)));
        for (int row = static_cast<int>(y0); row < lastRow; ++row) {
            float *cells = &m_cells[static_cast<std::size_t>(row) * (m_width + 2)];
            const double dy = std::min(row + 1.0, y1) - std::max(double(row), y0);
            const double xNext = std::clamp(x + slope * dy, 0.0, double(m_width));
            const float d = static_cast<float>(dy) * direction;
            const double left = std::min(x, xNext);
            const double right = std::max(x, xNext);
            const double leftFloor = std::floor(left);
            const int first = static_cast<int>(leftFloor);
            const int last = static_cast<int>(std::ceil(right));
            if (last <= first + 1) {
                const auto middle = static_cast<float>(0.5 * (x + xNext) - leftFloor);
                cells[first] += d - d * middle;
                cells[first + 1] += d * middle;
            } else {
                const double s = 1.0 / (right - left);
                const double leftPart = left - leftFloor;
                const double a0 = 0.5 * s * (1 - leftPart) * (1 - leftPart);
                const double rightPart = right - last + 1;
                const double am = 0.5 * s * rightPart * rightPart;
                cells[first] += static_cast<float>(d * a0);
                if (last == first + 2) {
                    cells[first + 1] += static_cast<float>(d * (1 - a0 - am));
                } else {
                    const double a1 = s * (1.5 - leftPart);
                    cells[first + 1] += static_cast<float>(d * (a1 - a0));
                    for (int i = first + 2; i < last - 1; ++i)
                        cells[i] += static_cast<float>(d * s);
                    const double a2 = a1 + (last - first - 3) * s;
                    cells[last - 1] += static_cast<float>(d * (1 - a2 - am));
                }
                cells[last] += static_cast<float>(d * am);
            }
            x = xNext;
        }
    }

    // Writes the accent orange, premultiplied by the coverage, into the image.
    void paint(QImage &image) const
    {
        for (int row = 0; row < m_height; ++row) {
            const float *cells = &m_cells[static_cast<std::size_t>(row) * (m_width + 2)];
            auto *line = reinterpret_cast<QRgb *>(image.scanLine(row));
            float sum = 0;
            for (int x = 0; x < m_width; ++x) {
                sum += cells[x];
                const float coverage = std::min(1.0f, std::fabs(sum));
                if (coverage <= 0.0f)
                    continue;
                const int alpha = static_cast<int>(coverage * 255 + 0.5f);
                line[x] = qRgba(alpha, (74 * alpha + 127) / 255, 0, alpha);
            }
        }
    }

private:
    int m_width;
    int m_height;
    std::vector<float> m_cells;
};

// Builds the closed outline of a stroked polyline the way the toolkit's own
// stroker does for butt ends and mitred joins, so that the filled outline is
// the picture QPainter strokes: along one side of the line and back along the
// other, each side's offset segments joined at the outer side of a turn by a
// mitre (cut off at `limit` from the segment's corner) and at the inner side by
// a detour through the vertex.
class Outline {
public:
    Outline(CoverageAccumulator &coverage, double halfWidth, double limit)
        : m_coverage(coverage), m_halfWidth(halfWidth), m_limit(limit)
    {
    }

    void stroke(std::span<const QPointF> vertices)
    {
        if (vertices.size() < 2)
            return;
        m_started = false;
        strokeSide(vertices, false);
        std::vector<QPointF> reversed(vertices.rbegin(), vertices.rend());
        strokeSide(reversed, true);
        lineTo(m_start); // the butt end at the first vertex closes the outline
    }

private:
    struct Offset {
        QPointF from, to;
    };

    Offset offset(QPointF a, QPointF b) const
    {
        const double scale = m_halfWidth / length(b.x() - a.x(), b.y() - a.y());
        const QPointF normal((b.y() - a.y()) * scale, -(b.x() - a.x()) * scale);
        return {a + normal, b + normal};
    }

    void strokeSide(std::span<const QPointF> vertices, bool continuing)
    {
        bool first = true;
        for (std::size_t i = 1; i < vertices.size(); ++i) {
            const Offset line = offset(vertices[i - 1], vertices[i]);
            if (first && !continuing) {
                m_start = line.from;
                m_current = line.from;
                m_started = true;
            } else if (first) {
                lineTo(line.from); // the butt end at the last vertex
            } else {
                join(vertices[i - 1], line);
            }
            first = false;
            lineTo(line.to);
            m_previous = line;
        }
    }

    static double angleOf(QPointF from, QPointF to)
    {
        return std::atan2(-(to.y() - from.y()), to.x() - from.x()) * 180 / pi;
    }

    void join(QPointF vertex, const Offset &next)
    {
        const Offset &previous = m_previous;
        if (std::fabs(previous.to.x() - next.from.x()) < 1e-9 && std::fabs(previous.to.y() - next.from.y()) < 1e-9)
            return;
        const QPointF d1 = previous.to - previous.from;
        const QPointF d2 = next.to - next.from;
        const double denominator = cross(d1.x(), d1.y(), d2.x(), d2.y());
        const bool parallel = std::fabs(denominator) < 1e-12;
        double t = 0, u = 0;
        if (!parallel) {
            const QPointF between = next.from - previous.from;
            t = cross(between.x(), between.y(), d2.x(), d2.y()) / denominator;
            u = cross(between.x(), between.y(), d1.x(), d1.y()) / denominator;
        }
        const bool bounded = !parallel && t >= 0 && t <= 1 && u >= 0 && u <= 1;
        double angle = angleOf(previous.from, previous.to) - angleOf(previous.to, next.from);
        if (angle < 0)
            angle += 360;
        if (bounded || (angle > 90 && std::fabs(angle - 90) > 1e-9)) {
            // The inner side of the turn.
            lineTo(vertex);
            lineTo(next.from);
            return;
        }
        const QPointF corner = previous.from + d1 * t;
        const double miter = length(corner.x() - previous.to.x(), corner.y() - previous.to.y());
        if (parallel || miter > m_limit) {
            const double l1 = length(d1.x(), d1.y());
            const double l2 = length(d2.x(), d2.y());
            lineTo(previous.to + d1 / l1 * m_limit);
            lineTo(next.from - d2 / l2 * m_limit);
        } else {
            lineTo(corner);
        }
        lineTo(next.from);
    }

    void lineTo(QPointF point)
    {
        m_coverage.addEdge(m_current, point);
        m_current = point;
    }

    CoverageAccumulator &m_coverage;
    double m_halfWidth;
    double m_limit;
    bool m_started = false;
    QPointF m_start;
    QPointF m_current;
    Offset m_previous;
};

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

    CoverageAccumulator coverage(pixels.width(), pixels.height());
    Outline outline(coverage, routeStrokeWidth * devicePixelRatio / 2,
                    routeMiterLimit * routeStrokeWidth * devicePixelRatio);
    const std::span<const QPointF> vertices(polylines.vertices);
    polylines.starts.push_back(vertices.size());
    for (std::size_t p = 0; p + 1 < polylines.starts.size(); ++p)
        outline.stroke(vertices.subspan(polylines.starts[p], polylines.starts[p + 1] - polylines.starts[p]));
    coverage.paint(image);
    return image;
}

} // namespace kestrowan
