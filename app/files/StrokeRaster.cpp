#include "StrokeRaster.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace kestrowan {

namespace {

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

// Coverage of the area inside closed outlines, accumulated edge by edge: each
// edge adds, to every pixel it crosses and to the pixels on its right, its
// signed share of area; a running sum along each row then gives the pixel's
// winding-weighted coverage. Where outlines overlap or loop, as the outline of
// a stroke does at every turn, the magnitude is clipped to full, which fills
// every region of non-zero winding. Linear in the length of the edges.
//
// The cells are the picture's own memory, one float per pixel, turned into
// colour in place once every edge is in: a picture that is 5 MB at ratio 2
// costs little to fill but a lot to fault in twice. An edge's share is written
// to at most one cell past the pixel it crosses, and an edge at the right end
// of a row is kept within its last pixel, so a row's writes never reach past
// the first cell of the next row, whose value they leave unchanged; the buffer
// has one float more for the last row.
class CoverageAccumulator {
public:
    // `cells` holds width × height + 1 zeros.
    CoverageAccumulator(float *cells, int width, int height)
        : m_cells(cells), m_width(width), m_height(height)
    {
    }

    void addEdge(QPointF from, QPointF to)
    {
        // Area left of the image belongs to its first column, so x is clamped;
        // on the right, the last column takes what lies beyond it.
        const double lastX = m_width - 1.0;
        double x0 = std::clamp(from.x(), 0.0, lastX);
        double y0 = from.y();
        double x1 = std::clamp(to.x(), 0.0, lastX);
        double y1 = to.y();
        // (An edge that is not finite adds nothing: it would index nowhere.)
        if (y0 == y1 || !std::isfinite(x0 + y0 + x1 + y1))
            return;
        float direction = 1.0f;
        if (y0 > y1) {
            std::swap(x0, x1);
            std::swap(y0, y1);
            direction = -1.0f;
        }
        if (y0 >= m_height || y1 <= 0)
            return;
        const double slope = (x1 - x0) / (y1 - y0);
        double x = x0;
        if (y0 < 0) {
            x = std::clamp(x - y0 * slope, 0.0, lastX);
            y0 = 0;
        }
        const int lastRow = static_cast<int>(std::ceil(std::min(y1, double(m_height))));
        for (int row = static_cast<int>(y0); row < lastRow; ++row) {
            float *cells = m_cells + static_cast<std::size_t>(row) * m_width;
            const double dy = std::min(row + 1.0, y1) - std::max(double(row), y0);
            const double xNext = std::clamp(x + slope * dy, 0.0, lastX);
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

private:
    float *m_cells;
    int m_width;
    int m_height;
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
        strokeSide(vertices.begin(), vertices.end(), false);
        strokeSide(vertices.rbegin(), vertices.rend(), true);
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

    template <typename Vertex>
    void strokeSide(Vertex begin, Vertex end, bool continuing)
    {
        bool first = true;
        for (Vertex from = begin, to = std::next(begin); to != end; ++from, ++to) {
            const Offset line = offset(*from, *to);
            if (first && !continuing) {
                m_start = line.from;
                m_current = line.from;
                m_started = true;
            } else if (first) {
                lineTo(line.from); // the butt end at the last vertex
            } else {
                join(*from, line);
            }
            first = false;
            lineTo(line.to);
            m_previous = line;
        }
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
        // The toolkit takes the outer side of a turn where the step from the
        // previous offset line to the next one turns from that line by 0° to
        // 90° clockwise on screen (y grows down).
        const QPointF bridge = next.from - previous.to;
        const bool outer = d1.x() * bridge.x() + d1.y() * bridge.y() >= 0
                           && cross(d1.x(), d1.y(), bridge.x(), bridge.y()) >= 0;
        if (bounded || !outer) {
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

StrokeCells::StrokeCells(QSize pixels)
    : m_pixels(pixels.expandedTo(QSize(0, 0)))
{
    const auto count = static_cast<std::size_t>(m_pixels.width()) * static_cast<std::size_t>(m_pixels.height());
    // (A QImage holds at most INT_MAX bytes.)
    if (count == 0 || count >= std::size_t(std::numeric_limits<int>::max()) / sizeof(float))
        return;
    m_cells = allocateLarge<float>(count + 1);
    if (m_cells)
        std::memset(m_cells.get(), 0, (count + 1) * sizeof(float));
}

void StrokeCells::stroke(std::span<const QPointF> vertices, double width, double miterLimit)
{
    if (!m_cells)
        return;
    CoverageAccumulator coverage(m_cells.get(), m_pixels.width(), m_pixels.height());
    Outline(coverage, width / 2, miterLimit).stroke(vertices);
}

QImage StrokeCells::toImage(QColor colour, qreal devicePixelRatio, std::span<const StrokeCells *const> others) &&
{
    if (!m_cells)
        return QImage();
    const int width = m_pixels.width();
    const int height = m_pixels.height();
    const QRgb opaque = colour.rgb();
    for (int row = 0; row < height; ++row) {
        const std::size_t rowStart = static_cast<std::size_t>(row) * width;
        auto *bytes = reinterpret_cast<unsigned char *>(m_cells.get() + rowStart);
        float sum = 0;
        for (int x = 0; x < width; ++x) {
            // Through memcpy: the same bytes are read as a float and written
            // as a pixel.
            float cell;
            std::memcpy(&cell, bytes + 4 * x, sizeof cell);
            for (const StrokeCells *other : others)
                cell += other->m_cells[rowStart + x];
            sum += cell;
            const float coverage = std::min(1.0f, std::fabs(sum));
            QRgb pixel = 0;
            if (coverage > 0.0f) {
                const int alpha = static_cast<int>(coverage * 255 + 0.5f);
                pixel = qRgba((qRed(opaque) * alpha + 127) / 255, (qGreen(opaque) * alpha + 127) / 255,
                              (qBlue(opaque) * alpha + 127) / 255, alpha);
            }
            std::memcpy(bytes + 4 * x, &pixel, sizeof pixel);
        }
    }
    float *memory = m_cells.release();
    QImage image(reinterpret_cast<uchar *>(memory), width, height, static_cast<qsizetype>(width) * 4,
                 QImage::Format_ARGB32_Premultiplied, [](void *cells) { std::free(cells); }, memory);
    image.setDevicePixelRatio(devicePixelRatio);
    return image;
}

} // namespace kestrowan
