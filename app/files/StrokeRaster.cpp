#include "StrokeRaster.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>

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
// The shares are whole numbers: heights are snapped to 1/4096 of a pixel, a
// full pixel is 4096, and each edge's shares in a row add up exactly to its
// height there (the last cell takes what rounding left). So a closed outline
// adds exactly nothing to the right of itself, however many outlines lie on
// the same pixels. In floats the running sum drifted: a track that went back
// and forth a thousand times left a tint of up to 6 % over a third of the
// picture. The cells wrap around (unsigned), and the running sum is right as
// long as the true winding stays within ±2^31 / 4096, over 500,000 strokes on
// one pixel: the callers keep it there (`maxWinding`).
//
// The cells are the picture's own memory, one 32-bit cell per pixel, turned
// into colour in place once every edge is in: a picture that is 5 MB at ratio
// 2 costs little to fill but a lot to fault in twice. An edge's share is
// written to at most one cell past the pixel it crosses, and an edge at the
// right end of a row is kept within its last pixel, so a row's writes never
// reach past the first cell of the next row, whose value they leave
// unchanged; the buffer has one cell more for the last row.
class CoverageAccumulator {
public:
    // `cells` holds width × height + 1 zeros.
    CoverageAccumulator(std::uint32_t *cells, int width, int height)
        : m_cells(cells), m_width(width), m_height(height)
    {
    }

    // Adds the edge `weight` times over.
    void addEdge(QPointF from, QPointF to, std::int64_t weight = 1)
    {
        // Area left of the image belongs to its first column, so x is clamped;
        // on the right, the last column takes what lies beyond it.
        const double lastX = m_width - 1.0;
        double x0 = std::clamp(from.x(), 0.0, lastX);
        double x1 = std::clamp(to.x(), 0.0, lastX);
        // (An edge that is not finite adds nothing: it would index nowhere.)
        if (!std::isfinite(x0 + x1 + from.y() + to.y()))
            return;
        std::int64_t y0 = snap(from.y());
        std::int64_t y1 = snap(to.y());
        if (y0 == y1)
            return;
        std::int64_t direction = weight;
        if (y0 > y1) {
            std::swap(x0, x1);
            std::swap(y0, y1);
            direction = -weight;
        }
        const std::int64_t bottom = std::int64_t(m_height) * fullCell;
        if (y0 >= bottom || y1 <= 0)
            return;
        const double slope = (x1 - x0) / double(y1 - y0);
        double x = x0;
        std::int64_t y = y0;
        if (y < 0) {
            x = std::clamp(x - double(y) * slope, 0.0, lastX);
            y = 0;
        }
        const std::int64_t end = std::min(y1, bottom);
        for (std::int64_t row = y >> cellShift; y < end; ++row) {
            const std::int64_t rowEnd = std::min((row + 1) << cellShift, end);
            std::uint32_t *cells = m_cells + static_cast<std::size_t>(row) * m_width;
            const std::int64_t dy = rowEnd - y;
            const double xNext = std::clamp(x + slope * double(dy), 0.0, lastX);
            const std::int64_t d = dy * direction;
            const double left = std::min(x, xNext);
            const double right = std::max(x, xNext);
            const double leftFloor = std::floor(left);
            const int first = static_cast<int>(leftFloor);
            const int last = static_cast<int>(std::ceil(right));
            if (last <= first + 1) {
                const std::int64_t share = nearest(double(d) * (0.5 * (x + xNext) - leftFloor));
                add(cells[first], d - share);
                add(cells[first + 1], share);
            } else {
                const double s = 1.0 / (right - left);
                const double leftPart = left - leftFloor;
                const double a0 = 0.5 * s * (1 - leftPart) * (1 - leftPart);
                const double rightPart = right - last + 1;
                const double am = 0.5 * s * rightPart * rightPart;
                std::int64_t given = nearest(double(d) * a0);
                add(cells[first], given);
                if (last == first + 2) {
                    const std::int64_t share = nearest(double(d) * (1 - a0 - am));
                    add(cells[first + 1], share);
                    given += share;
                } else {
                    const double a1 = s * (1.5 - leftPart);
                    const std::int64_t second = nearest(double(d) * (a1 - a0));
                    add(cells[first + 1], second);
                    const std::int64_t whole = nearest(double(d) * s);
                    for (int i = first + 2; i < last - 1; ++i)
                        add(cells[i], whole);
                    const double a2 = a1 + (last - first - 3) * s;
                    const std::int64_t before = nearest(double(d) * (1 - a2 - am));
                    add(cells[last - 1], before);
                    given += second + whole * (last - first - 3) + before;
                }
                add(cells[last], d - given);
            }
            x = xNext;
            y = rowEnd;
        }
    }

    static constexpr int cellShift = 12;
    static constexpr std::int64_t fullCell = std::int64_t(1) << cellShift;

private:
    static std::int64_t snap(double y)
    {
        // Far outside the picture an edge only needs its side and its slope.
        return nearest(std::clamp(y, -1e12, 1e12) * double(fullCell));
    }

    static std::int64_t nearest(double value)
    {
        return static_cast<std::int64_t>(value < 0 ? value - 0.5 : value + 0.5);
    }

    static void add(std::uint32_t &cell, std::int64_t share)
    {
        cell += static_cast<std::uint32_t>(share);
    }

    std::uint32_t *m_cells;
    int m_width;
    int m_height;
};

// The winding-weighted coverage a running sum of cells stands for, in 1/4096
// of a pixel.
std::int64_t windingOf(std::uint32_t sum)
{
    return static_cast<std::int32_t>(sum);
}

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
    if (count == 0 || count >= std::size_t(std::numeric_limits<int>::max()) / sizeof(std::uint32_t))
        return;
    m_cells = allocateLarge<std::uint32_t>(count + 1);
    if (m_cells)
        std::memset(m_cells.get(), 0, (count + 1) * sizeof(std::uint32_t));
}

void StrokeCells::stroke(std::span<const QPointF> vertices, double width, double miterLimit)
{
    if (!m_cells)
        return;
    CoverageAccumulator coverage(m_cells.get(), m_pixels.width(), m_pixels.height());
    Outline(coverage, width / 2, miterLimit).stroke(vertices);
}

QSize devicePixels(QSizeF size, qreal devicePixelRatio)
{
    return QSize(std::max(0, qRound(size.width() * devicePixelRatio)),
                 std::max(0, qRound(size.height() * devicePixelRatio)));
}

QImage transparentPicture(QSizeF size, qreal devicePixelRatio)
{
    const QSize pixels = devicePixels(size, devicePixelRatio);
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull() && !pixels.isEmpty())
        throw std::bad_alloc();
    if (image.isNull())
        return image;
    image.setDevicePixelRatio(devicePixelRatio);
    image.fill(Qt::transparent);
    return image;
}

QImage StrokeCells::toImage(QColor colour, qreal devicePixelRatio, std::span<const StrokeCells *const> others,
                            std::stop_token stop) &&
{
    if (!m_cells)
        return QImage();
    const int width = m_pixels.width();
    const int height = m_pixels.height();
    const QRgb opaque = colour.rgb();
    std::vector<std::uint32_t> otherSums(others.size());
    for (int row = 0; row < height; ++row) {
        if (row % 64 == 0 && stop.stop_requested())
            return QImage();
        const std::size_t rowStart = static_cast<std::size_t>(row) * width;
        std::uint32_t *cells = m_cells.get() + rowStart;
        // Each part's running sum is within the winding its cells can hold;
        // their total need not be.
        std::uint32_t sum = 0;
        std::fill(otherSums.begin(), otherSums.end(), 0);
        for (int x = 0; x < width; ++x) {
            sum += cells[x];
            std::int64_t winding = windingOf(sum);
            for (std::size_t i = 0; i < others.size(); ++i) {
                otherSums[i] += others[i]->m_cells[rowStart + x];
                winding += windingOf(otherSums[i]);
            }
            const auto coverage = static_cast<int>(std::min(std::abs(winding), CoverageAccumulator::fullCell));
            QRgb pixel = 0;
            if (coverage > 0) {
                const int alpha = (coverage * 255 + CoverageAccumulator::fullCell / 2) / CoverageAccumulator::fullCell;
                pixel = qRgba((qRed(opaque) * alpha + 127) / 255, (qGreen(opaque) * alpha + 127) / 255,
                              (qBlue(opaque) * alpha + 127) / 255, alpha);
            }
            cells[x] = pixel; // the cell becomes its pixel
        }
    }
    std::uint32_t *memory = m_cells.release();
    QImage image(reinterpret_cast<uchar *>(memory), width, height, static_cast<qsizetype>(width) * 4,
                 QImage::Format_ARGB32_Premultiplied, [](void *cells) { std::free(cells); }, memory);
    image.setDevicePixelRatio(devicePixelRatio);
    return image;
}

namespace {

constexpr int tileShift = 3; // tiles of 8 × 8 pixels
// Steps longer than this are drawn as several rectangles, so that the parts
// of a step over full pixels can be left out.
constexpr double pieceLength = 16.0;
// Pieces remembered for leaving out repeats: a zigzag between a few places
// repeats the same few, and the table stays small whatever the track. A
// repeat is not drawn again but counted, and the piece is added once more
// with that weight when it leaves the table or the line ends: the cells then
// hold what drawing every repeat would have left, as QPainter's stroke of
// the whole line does (whose partly covered pixels darken with each pass).
constexpr std::size_t recentPieces = 1 << 15;
// Pieces are the same when their corners are within a sixteenth of a pixel;
// once the pieces drawn have done this many pictures' worth of work, within
// a whole pixel, so that a zigzag whose corners wander by a few pixels
// repeats too. No ride comes near it; the picture of such a track may then
// lack a fraction of a pixel along the edges of its lines.
constexpr double fineGrid = 16;
constexpr double coarseGrid = 1;
constexpr double coarseAfter = 64;

std::int64_t onGrid(double value, double grid)
{
    return std::llround(std::clamp(value, -1e9, 1e9) * grid);
}

std::uint64_t mix(std::uint64_t hash, std::int64_t value)
{
    // splitmix64's finaliser over the running hash and the value.
    std::uint64_t x = hash ^ (static_cast<std::uint64_t>(value) + 0x9E3779B97F4A7C15ULL + (hash << 6) + (hash >> 2));
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ULL;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBULL;
    return x ^ (x >> 31);
}

} // namespace

PieceStroke::PieceStroke(StrokeCells &cells, double width, double miterLimit)
    : m_cells(cells), m_halfWidth(width / 2), m_limit(miterLimit), m_grid(fineGrid), m_recent(recentPieces),
      m_shapes(std::make_unique_for_overwrite<RepeatedShape[]>(recentPieces))
{
    m_tileColumns = (cells.m_pixels.width() >> tileShift) + 1;
    m_tileRows = (cells.m_pixels.height() >> tileShift) + 1;
}

void PieceStroke::moveTo(QPointF point)
{
    m_last = point;
    m_hasDirection = false;
}

void PieceStroke::lineTo(QPointF point)
{
    const double dx = point.x() - m_last.x();
    const double dy = point.y() - m_last.y();
    const double length = std::sqrt(dx * dx + dy * dy);
    if (!(length > 0) || !std::isfinite(length))
        return;
    const QPointF direction(dx / length, dy / length);
    if (m_hasDirection)
        addJoin(m_last, m_direction, direction);
    addSegment(m_last, point);
    m_last = point;
    m_direction = direction;
    m_hasDirection = true;
}

void PieceStroke::finish()
{
    for (std::size_t place = 0; place < m_recent.size(); ++place)
        drawRepeats(place);
}

void PieceStroke::addSegment(QPointF from, QPointF to)
{
    // Over full pixels, neither the piece nor its repeats would change any:
    // that is the common case once random jumps have filled the box, and it
    // costs no look-up in the table.
    if (covered(std::min(from.x(), to.x()) - m_halfWidth, std::min(from.y(), to.y()) - m_halfWidth,
                std::max(from.x(), to.x()) + m_halfWidth, std::max(from.y(), to.y()) + m_halfWidth))
        return;
    // The same rectangle whichever way the step runs.
    std::int64_t a[2] = {onGrid(from.x(), m_grid), onGrid(from.y(), m_grid)};
    std::int64_t b[2] = {onGrid(to.x(), m_grid), onGrid(to.y(), m_grid)};
    if (std::make_pair(a[0], a[1]) > std::make_pair(b[0], b[1]))
        std::swap(a, b);
    if (!remember(mix(mix(mix(mix(1, a[0]), a[1]), b[0]), b[1]), false, {from, to, {}}))
        drawSegment(from, to, 1);
}

void PieceStroke::addJoin(QPointF vertex, QPointF in, QPointF out)
{
    const double turn = cross(in.x(), in.y(), out.x(), out.y());
    const double along = in.x() * out.x() + in.y() * out.y();
    if (std::fabs(turn) < 1e-12 && along > 0)
        return; // straight on: the rectangles meet
    const double reach = m_limit + m_halfWidth; // (the wedge lies within it)
    if (covered(vertex.x() - reach, vertex.y() - reach, vertex.x() + reach, vertex.y() + reach))
        return;
    // Directions to 1/4096 (1/256 on the coarse grid) of a radian or so.
    const double angles = 256 * m_grid;
    const std::uint64_t hash = mix(mix(mix(mix(mix(mix(2, onGrid(vertex.x(), m_grid)), onGrid(vertex.y(), m_grid)),
                                                   onGrid(in.x(), angles)),
                                               onGrid(in.y(), angles)),
                                           onGrid(out.x(), angles)),
                                       onGrid(out.y(), angles));
    if (!remember(hash, true, {vertex, in, out}))
        drawJoin(vertex, in, out, 1);
}

void PieceStroke::drawSegment(QPointF from, QPointF to, std::int64_t weight)
{
    const double length = std::sqrt(QPointF::dotProduct(to - from, to - from));
    if (!(length > 0) || !std::isfinite(length))
        return;
    const QPointF normal((to.y() - from.y()) / length * m_halfWidth, -(to.x() - from.x()) / length * m_halfWidth);
    const double reachX = std::fabs(normal.x()), reachY = std::fabs(normal.y());
    if (covered(std::min(from.x(), to.x()) - reachX, std::min(from.y(), to.y()) - reachY,
                std::max(from.x(), to.x()) + reachX, std::max(from.y(), to.y()) + reachY))
        return;
    const int count = static_cast<int>(std::min(1e6, std::ceil(length / pieceLength)));
    const QPointF step = (to - from) / count;
    QPointF start = from;
    for (int i = 1; i <= count; ++i) {
        // Each cut is computed once and shared by the two rectangles beside
        // it, so its two edges cancel exactly.
        const QPointF end = i == count ? to : from + step * i;
        if (!covered(std::min(start.x(), end.x()) - reachX, std::min(start.y(), end.y()) - reachY,
                     std::max(start.x(), end.x()) + reachX, std::max(start.y(), end.y()) + reachY)) {
            const QPointF band[] = {start + normal, end + normal, end - normal, start - normal};
            addConvex(band, weight);
        }
        start = end;
    }
}

void PieceStroke::drawJoin(QPointF vertex, QPointF in, QPointF out, std::int64_t weight)
{
    const double turn = cross(in.x(), in.y(), out.x(), out.y());
    QPointF before(in.y() * m_halfWidth, -in.x() * m_halfWidth);
    QPointF after(out.y() * m_halfWidth, -out.x() * m_halfWidth);
    QPointF wedge[5];
    std::size_t corners = 0;
    wedge[corners++] = vertex;
    if (std::fabs(turn) < 1e-12) {
        // Straight back: the stroker's mitre is cut square at the limit.
        wedge[corners++] = vertex + before;
        wedge[corners++] = vertex + before + in * m_limit;
        wedge[corners++] = vertex - before + in * m_limit;
        wedge[corners++] = vertex - before;
    } else {
        // The outer side is where the offset lines meet beyond the vertex.
        double reach = cross(after.x() - before.x(), after.y() - before.y(), out.x(), out.y()) / turn;
        if (reach < 0) {
            before = -before;
            after = -after;
            reach = -reach;
        }
        wedge[corners++] = vertex + before;
        if (reach <= m_limit) {
            wedge[corners++] = vertex + before + in * reach;
        } else {
            wedge[corners++] = vertex + before + in * m_limit;
            wedge[corners++] = vertex + after - out * m_limit;
        }
        wedge[corners++] = vertex + after;
    }
    double left = vertex.x(), right = left, top = vertex.y(), bottom = top;
    for (std::size_t i = 1; i < corners; ++i) {
        left = std::min(left, wedge[i].x());
        right = std::max(right, wedge[i].x());
        top = std::min(top, wedge[i].y());
        bottom = std::max(bottom, wedge[i].y());
    }
    if (covered(left, top, right, bottom))
        return;
    // A fan of triangles around the vertex: each convex whatever the turn.
    for (std::size_t i = 1; i + 1 < corners; ++i) {
        const QPointF triangle[] = {vertex, wedge[i], wedge[i + 1]};
        addConvex(triangle, weight);
    }
}

bool PieceStroke::remember(std::uint64_t hash, bool join, std::array<QPointF, 3> geometry)
{
    hash |= 1; // 0 marks an empty place
    const std::size_t index = hash & (recentPieces - 1);
    RecentPiece &place = m_recent[index];
    if (place.hash == hash) {
        if (place.repeats++ == 0) {
            RepeatedShape &shape = m_shapes[index];
            shape.join = join;
            for (std::size_t i = 0; i < geometry.size(); ++i) {
                shape.geometry[2 * i] = static_cast<float>(geometry[i].x());
                shape.geometry[2 * i + 1] = static_cast<float>(geometry[i].y());
            }
        }
        return true;
    }
    drawRepeats(index);
    place.hash = hash;
    return false;
}

void PieceStroke::drawRepeats(std::size_t place)
{
    RecentPiece &piece = m_recent[place];
    if (piece.repeats == 0)
        return;
    // A piece drawn this many times over covers every pixel it touches by a
    // 65,536th or more fully; more weight changes no pixel.
    const std::int64_t weight = std::min<std::int64_t>(piece.repeats, 1 << 16);
    piece.repeats = 0;
    const RepeatedShape &shape = m_shapes[place];
    const float *g = shape.geometry;
    if (shape.join)
        drawJoin(QPointF(g[0], g[1]), QPointF(g[2], g[3]), QPointF(g[4], g[5]), weight);
    else
        drawSegment(QPointF(g[0], g[1]), QPointF(g[2], g[3]), weight);
}

bool PieceStroke::covered(double left, double top, double right, double bottom)
{
    if (m_notFull.empty())
        return false;
    // An edge writes to one pixel past the ones it crosses, and area left or
    // right of the picture lands in its first or last column.
    const int width = m_cells.m_pixels.width();
    const int height = m_cells.m_pixels.height();
    const auto clampTo = [](double value, int last) {
        return std::isfinite(value) ? static_cast<int>(std::clamp(value, 0.0, double(last))) : 0;
    };
    const int x0 = clampTo(std::floor(left) - 1, width - 1) >> tileShift;
    const int x1 = (clampTo(std::ceil(right) + 1, width - 1) >> tileShift) + 1;
    const int y0 = clampTo(std::floor(top) - 1, height - 1) >> tileShift;
    const int y1 = (clampTo(std::ceil(bottom) + 1, height - 1) >> tileShift) + 1;
    const int stride = m_tileColumns + 1;
    const std::int32_t notFull = m_notFull[y1 * stride + x1] - m_notFull[y0 * stride + x1]
                                 - m_notFull[y1 * stride + x0] + m_notFull[y0 * stride + x0];
    return notFull == 0;
}

void PieceStroke::addConvex(std::span<const QPointF> polygon, std::int64_t weight)
{
    // Every piece the same way round, so that coverage only grows.
    double area = 0;
    for (std::size_t i = 0; i < polygon.size(); ++i) {
        const QPointF &a = polygon[i];
        const QPointF &b = polygon[(i + 1) % polygon.size()];
        area += cross(a.x(), a.y(), b.x(), b.y());
    }
    if (m_windingSinceTiles + weight > StrokeCells::maxWinding - 2)
        findFullTiles();
    m_windingSinceTiles += weight;
    CoverageAccumulator coverage(m_cells.m_cells.get(), m_cells.m_pixels.width(), m_cells.m_pixels.height());
    double work = 0;
    for (std::size_t i = 0; i < polygon.size(); ++i) {
        QPointF a = polygon[i];
        QPointF b = polygon[(i + 1) % polygon.size()];
        if (area < 0)
            std::swap(a, b);
        coverage.addEdge(a, b, weight);
        work += std::fabs(b.x() - a.x()) + std::fabs(b.y() - a.y()) + 1;
    }
    // Once the pieces have done about as much work as finding the full tiles
    // costs a few times over, those are found again.
    m_workSinceTiles += work;
    m_work += work;
    if (m_work > coarseAfter * m_cells.m_pixels.width() * m_cells.m_pixels.height())
        m_grid = coarseGrid;
    if (m_workSinceTiles > 4.0 * m_cells.m_pixels.width() * m_cells.m_pixels.height())
        findFullTiles();
}

void PieceStroke::findFullTiles()
{
    m_workSinceTiles = 0;
    m_windingSinceTiles = 0;
    const int width = m_cells.m_pixels.width();
    const int height = m_cells.m_pixels.height();
    const int stride = m_tileColumns + 1;
    m_notFull.assign(static_cast<std::size_t>(stride) * (m_tileRows + 1), 0);
    // Pieces only add coverage, so a pixel covered twice over stays full
    // whatever comes: each row's sums are cut back to that, which leaves
    // every pixel as it shows.
    constexpr std::int64_t enough = 2 * CoverageAccumulator::fullCell;
    for (int row = 0; row < height; ++row) {
        std::uint32_t *cells = m_cells.m_cells.get() + static_cast<std::size_t>(row) * width;
        std::int32_t *tiles = m_notFull.data() + static_cast<std::size_t>((row >> tileShift) + 1) * stride + 1;
        std::uint32_t sum = 0;
        std::int64_t cutBefore = 0;
        for (int x = 0; x < width; ++x) {
            sum += cells[x];
            const std::int64_t cut = std::clamp(windingOf(sum), -enough, enough);
            cells[x] = static_cast<std::uint32_t>(cut - cutBefore);
            cutBefore = cut;
            if (std::abs(cut) < CoverageAccumulator::fullCell)
                tiles[x >> tileShift] = 1;
        }
    }
    // Summed over the tiles above and to the left, so that any block of tiles
    // is counted in four look-ups.
    for (int ty = 1; ty <= m_tileRows; ++ty)
        for (int tx = 1; tx <= m_tileColumns; ++tx)
            m_notFull[ty * stride + tx] += m_notFull[(ty - 1) * stride + tx] + m_notFull[ty * stride + tx - 1]
                                            - m_notFull[(ty - 1) * stride + tx - 1];
}

} // namespace kestrowan
