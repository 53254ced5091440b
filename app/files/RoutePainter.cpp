#include "RoutePainter.h"

#include "StrokeRaster.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <future>
#include <new>
#include <stop_token>
#include <system_error>
#include <thread>

namespace kestrowan {

namespace {

constexpr double pi = 3.141592653589793;
constexpr double margin = 24.0;
constexpr double smallestSpan = 0.00001;
// How far a merged run may pass from any point it stands for, in device pixels.
constexpr double mergeTolerance = 0.1;

double cross(double ax, double ay, double bx, double by)
{
    return ax * by - ay * bx;
}

// The cosine of the turn between two steps (about 14°) beyond which the turn
// is kept as it is: the stroke's outline bends visibly at sharper corners.
constexpr double sharpTurn = 0.97;

// Where the merged runs go. They are kept as polylines, each stroked as one
// outline at the end, until their ink would cover the picture many times
// over; from then on every run is drawn piece by piece as it comes, so that
// repeats and pieces over full pixels cost next to nothing (a track that
// zigzags across the whole area millions of times).
class RunSink {
public:
    RunSink(StrokeCells &cells, double ratio, double width)
        : m_cells(cells), m_width(width * ratio), m_miterLimit(routeMiterLimit * width * ratio),
          m_budget(saturation * double(cells.pixels().width()) * double(cells.pixels().height()) / m_width)
    {
    }

    void start(QPointF point)
    {
        if (m_pieces) {
            m_pieces->moveTo(point);
            return;
        }
        m_starts.push_back(m_vertices.size());
        m_vertices.push_back(point);
    }

    void vertex(QPointF point)
    {
        if (m_pieces) {
            m_pieces->lineTo(point);
            return;
        }
        const QPointF &last = m_vertices.back();
        m_length += std::fabs(point.x() - last.x()) + std::fabs(point.y() - last.y()); // (≥ the true length)
        m_vertices.push_back(point);
        // (Pieces also keep the number of strokes on one pixel within what
        // the cells can sum; a whole outline cannot.)
        if (m_length > m_budget || std::int64_t(m_vertices.size()) > StrokeCells::maxWinding / 2)
            drawInPieces();
    }

    // Strokes what is kept.
    void finish()
    {
        if (m_pieces) {
            m_pieces->finish();
            return;
        }
        const std::span<const QPointF> vertices(m_vertices);
        m_starts.push_back(vertices.size());
        for (std::size_t p = 0; p + 1 < m_starts.size(); ++p)
            m_cells.stroke(vertices.subspan(m_starts[p], m_starts[p + 1] - m_starts[p]), m_width, m_miterLimit);
    }

private:
    // How many times over the ink of the kept runs may cover the picture (a
    // line m pixels long inks about m × width pixels). A ride, however long,
    // draws its roads a few times at most and stays far below.
    static constexpr double saturation = 16;

    void drawInPieces()
    {
        m_pieces.emplace(m_cells, m_width, m_miterLimit);
        m_starts.push_back(m_vertices.size());
        for (std::size_t p = 0; p + 1 < m_starts.size(); ++p) {
            m_pieces->moveTo(m_vertices[m_starts[p]]);
            for (std::size_t i = m_starts[p] + 1; i < m_starts[p + 1]; ++i)
                m_pieces->lineTo(m_vertices[i]);
        }
        // The open line goes on from its last vertex, turn included.
        m_vertices = {};
        m_starts = {};
    }

    StrokeCells &m_cells;
    double m_width;
    double m_miterLimit;
    double m_budget;
    double m_length = 0;
    std::vector<QPointF> m_vertices;
    std::vector<std::size_t> m_starts;
    std::optional<PieceStroke> m_pieces;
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
    explicit RunMerger(RunSink &out) : m_out(out) {}

    void startPolyline(QPointF point)
    {
        finish();
        m_out.start(point);
        m_started = true;
        m_lastOut = point;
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
        if (stepX == 0 && stepY == 0)
            return; // a repeated point adds nothing to a stroke
        const bool sharp = m_hasStep && turnsSharply(stepX, stepY);
        m_stepX = stepX;
        m_stepY = stepY;
        m_hasStep = true;
        const QPointF previous = m_previous;
        m_previous = point;
        if (sharp) {
            // Both steps of the turn are kept as they are, so the corner has
            // its true directions.
            if (m_lastOut != m_end)
                output(m_end);
            if (m_end != previous)
                output(previous);
            output(point);
            m_anchor = point;
            m_end = point;
            m_hasCone = false;
            return;
        }
        if (!accept(point)) {
            // The run ends at the last point it could reach; the next starts there.
            output(m_end);
            m_anchor = m_end;
            m_hasCone = false;
            accept(point);
        }
    }

    // Closes the open polyline with its last reached point.
    void finish()
    {
        if (m_started && m_lastOut != m_end)
            output(m_end);
    }

private:
    void output(QPointF point)
    {
        m_out.vertex(point);
        m_lastOut = point;
    }

    // Whether the step turns from the previous one by more than the sharp
    // turn, without a square root: cos < c  <=>  dot < c |s| |p|.
    bool turnsSharply(double stepX, double stepY) const
    {
        const double dot = stepX * m_stepX + stepY * m_stepY;
        if (dot <= 0)
            return true;
        return dot * dot < sharpTurn * sharpTurn * (stepX * stepX + stepY * stepY) * (m_stepX * m_stepX + m_stepY * m_stepY);
    }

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
        if (!m_hasCone) {
            narrow(dx, dy, squared, true, true);
            m_reach = distance;
            m_hasCone = true;
            m_end = point;
            return true;
        }
        // The cone's edges are unit directions, so each cross product is the
        // point's distance from an edge, positive inside.
        const double fromRight = cross(m_rightX, m_rightY, dx, dy);
        const double fromLeft = -cross(m_leftX, m_leftY, dx, dy);
        const bool inside = fromRight >= 0 && fromLeft >= 0
                            && (m_leftX + m_rightX) * dx + (m_leftY + m_rightY) * dy > 0
                            && distance >= m_reach - mergeTolerance;
        if (!inside)
            return false;
        // An edge moves in only where the point's tolerance circle lies
        // wholly inside it; most points along a gentle run leave both alone.
        const bool left = fromLeft > mergeTolerance;
        const bool right = fromRight > mergeTolerance;
        if (left || right)
            narrow(dx, dy, squared, left, right);
        m_reach = std::max(m_reach, distance);
        m_end = point;
        return true;
    }

    // Sets the chosen edges of the cone to the directions from the anchor
    // that touch the tolerance circle around the point (dx, dy).
    void narrow(double dx, double dy, double squared, bool left, bool right)
    {
        // The tangents are d rotated by ±asin(t / |d|): (d cos ± d⊥ sin), with
        // |d| cos = sqrt(|d|² - t²) and |d| sin = t, divided by |d|².
        const double along = std::sqrt(squared - mergeTolerance * mergeTolerance);
        const double inverse = 1.0 / squared;
        const double ax = dx * along * inverse, ay = dy * along * inverse;
        const double sx = dx * (mergeTolerance * inverse), sy = dy * (mergeTolerance * inverse);
        if (left)
            m_leftX = ax - sy, m_leftY = ay + sx;
        if (right)
            m_rightX = ax + sy, m_rightY = ay - sx;
    }

    RunSink &m_out;
    bool m_started = false;
    QPointF m_lastOut;
    QPointF m_previous;
    bool m_hasStep = false;
    double m_stepX = 0, m_stepY = 0;
    QPointF m_anchor;
    QPointF m_end;
    bool m_hasCone = false;
    double m_leftX = 0, m_leftY = 0, m_rightX = 0, m_rightY = 0;
    double m_reach = 0;
};

// Merges the points into runs and adds their stroke to `cells`. The first
// point starts a line whatever its segment. False when `stop` was requested.
bool strokePoints(std::span<const TrackPoint> points, const RouteProjection &projection, double ratio,
                  double width, StrokeCells &cells, std::stop_token stop)
{
    RunSink sink(cells, ratio, width);
    RunMerger merger(sink);
    for (std::size_t i = 0; i < points.size(); ++i) {
        if (i % 1024 == 0 && stop.stop_requested())
            return false;
        const QPointF device = projection.map(points[i]) * ratio;
        if (i == 0 || points[i].segment != points[i - 1].segment)
            merger.startPolyline(device);
        else
            merger.add(device);
    }
    merger.finish();
    sink.finish();
    return !stop.stop_requested();
}

// How many parts a list of points is drawn in at once: one per processor,
// up to four, each of at least 100,000 points.
std::size_t partsFor(std::size_t points)
{
    constexpr std::size_t smallestPart = 100'000;
    const std::size_t processors = std::max(1u, std::thread::hardware_concurrency());
    return std::clamp<std::size_t>(std::min(processors, points / smallestPart), 1, 4);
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

QImage RoutePainter::render(QSizeF size, qreal devicePixelRatio, std::stop_token stop) const
{
    const QSize pixels = devicePixels(size, devicePixelRatio);
    StrokeCells cells(pixels);
    if (cells.isNull() && !pixels.isEmpty())
        throw std::bad_alloc();
    if (cells.isNull() || !m_points)
        return std::move(cells).toImage(m_colour, devicePixelRatio);
    // The whole track places the points; only the stretch is drawn.
    const auto projection = routeProjection(*m_points, size);
    const std::size_t from = std::min(m_first, m_points->size());
    const std::size_t to = std::max(from, std::min(m_end, m_points->size()));
    const std::span<const TrackPoint> points = std::span<const TrackPoint>(*m_points).subspan(from, to - from);
    if (!projection || points.empty())
        return std::move(cells).toImage(m_colour, devicePixelRatio);

    // A long track is drawn in parts on as many threads, each into cells of
    // its own, and the cells are added up when the picture is coloured:
    // coverage adds up, so the sum is the picture of the whole. Each part
    // after the first starts at the last point of the one before, so the line
    // goes on. The parts share the stop request.
    const std::size_t parts = partsFor(points.size());
    std::vector<std::unique_ptr<StrokeCells>> partCells;
    std::vector<std::future<bool>> partDrawings;
    // (The futures come after the cells: on a failure they go first, each
    // waiting for its thread, so no part outlives the cells it draws into.)
    std::stop_source stopParts;
    const std::stop_callback forward(stop, [&stopParts] { stopParts.request_stop(); });
    bool done = true;
    try {
        for (std::size_t part = 1; part < parts; ++part) {
            const std::size_t first = part * points.size() / parts - 1;
            const std::size_t last = (part + 1) * points.size() / parts;
            const std::span<const TrackPoint> share = points.subspan(first, last - first);
            auto own = std::make_unique<StrokeCells>(pixels);
            if (own->isNull()) {
                // No memory for cells of its own: drawn here, into the picture's.
                done = strokePoints(share, *projection, devicePixelRatio, m_width, cells, stopParts.get_token()) && done;
                continue;
            }
            partCells.push_back(std::move(own));
            const auto draw = [share, projection = *projection, devicePixelRatio, width = m_width,
                               target = partCells.back().get(), partStop = stopParts.get_token()] {
                return strokePoints(share, projection, devicePixelRatio, width, *target, partStop);
            };
            try {
                partDrawings.push_back(std::async(std::launch::async, draw));
            } catch (const std::system_error &) {
                done = draw() && done; // no thread to spare: drawn here instead
            }
        }
        done = strokePoints(points.first(points.size() / parts), *projection, devicePixelRatio, m_width, cells,
                            stopParts.get_token())
               && done;
    } catch (...) {
        stopParts.request_stop();
        throw;
    }
    // Every part is waited for; the first failure is rethrown once all have ended.
    std::exception_ptr failure;
    for (std::future<bool> &drawing : partDrawings) {
        try {
            done = drawing.get() && done;
        } catch (...) {
            if (!failure)
                failure = std::current_exception();
            stopParts.request_stop();
        }
    }
    if (failure)
        std::rethrow_exception(failure);
    if (!done)
        return QImage();

    std::vector<const StrokeCells *> others;
    for (const auto &own : partCells)
        others.push_back(own.get());
    return std::move(cells).toImage(m_colour, devicePixelRatio, others, stop);
}

} // namespace kestrowan
