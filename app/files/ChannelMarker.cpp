/*
 * Moves a marker along the chart in discrete steps and turns its step into a record, dot heights,
 * a text reading and a place on the route sketch. A key or pointer position becomes a step,
 * recordAtStep finds the record for it, and refresh caches what the marker shows there. The step
 * is the lasting state: a new axis or size keeps it and derives the rest again. Stretch edges and
 * the route dot are worked out when read, so their setters just signal a change.
 */
#include "ChannelMarker.h"

#include "FilesPageState.h"
#include "PowerMarker.h"
#include "RideTexts.h"

#include <algorithm>
#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace kestrowan {

std::size_t channelSteps(std::size_t records)
{
    // The lower bound of 1 keeps the step count usable as a divisor for empty and one-record
    // rides; 5 records give 4 steps, 5000 give 1000.
    return std::clamp<std::size_t>(records > 0 ? records - 1 : 0, 1, 1000);
}

std::optional<std::size_t> recordAtStep(std::span<const float> axis, const AxisSpan &span, std::size_t step,
                                        std::size_t steps)
{
    // Leading records may have no axis value; the binary search below starts after them because
    // NaN has no place in a sorted order.
    const auto first = std::find_if(axis.begin(), axis.end(), [](float value) { return std::isfinite(value); });
    if (first == axis.end())
        return std::nullopt;
    const double at = span.first + span.width() * static_cast<double>(std::min(step, steps))
                                       / static_cast<double>(std::max<std::size_t>(steps, 1));
    // The axis grows along the records once it has a value; the last record
    // at or before the step's value is where the ride was then.
    const auto after = std::upper_bound(first, axis.end(), at, [](double value, float entry) { return value < entry; });
    // upper_bound gives the first entry beyond the value, so the one before it is wanted. For axis
    // {NaN, 0, 5, 10} and step 1 of 3 the value is 3.33, the search stops at index 2 and the
    // result is record 1.
    return static_cast<std::size_t>(std::max(first, after - 1) - axis.begin());
}

std::size_t stepNear(double x, double width, std::size_t steps)
{
    // Written as negated comparisons so that NaN also ends at step 0.
    if (!(width > 0) || !(x > 0))
        return 0;
    // Positions past the right edge stop at the last step; x 50 of width 200 with 10 steps is 2.5,
    // which rounds to 3.
    return std::min(static_cast<std::size_t>(std::llround(x / width * static_cast<double>(steps))), steps);
}

namespace {

// The records that have a point index: every record, or where the column is
// empty because record i is point i, as many as there are records.
std::size_t recordsWithPoints(const RideRecords &records)
{
    return records.point.empty() ? records.size() : records.point.size();
}

} // namespace

std::optional<std::size_t> pointNear(const RideRecords &records, std::size_t record)
{
    const std::size_t count = recordsWithPoints(records);
    if (count == 0)
        return std::nullopt;
    record = std::min(record, count - 1);
    // Starts one above the record because the condition decrements before the body runs; this
    // visits the record itself first and ends after 0 without the unsigned index wrapping.
    for (std::size_t i = record + 1; i-- > 0;)
        if (records.pointOf(i) >= 0)
            return static_cast<std::size_t>(records.pointOf(i));
    for (std::size_t i = record + 1; i < count; ++i)
        if (records.pointOf(i) >= 0)
            return static_cast<std::size_t>(records.pointOf(i));
    return std::nullopt;
}

std::optional<std::pair<std::size_t, std::size_t>> stretchPoints(const RideRecords &records, RecordRange range)
{
    const std::size_t end = std::min(range.end, recordsWithPoints(records));
    std::size_t first = range.first;
    while (first < end && records.pointOf(first) < 0)
        ++first;
    if (first >= end)
        return std::nullopt;
    // The walk back needs no lower bound: record first has a point, so it stops there at the
    // latest. Points {-1, 4, 5, -1} over [0, 4) give the pair (4, 6).
    std::size_t last = end - 1;
    while (records.pointOf(last) < 0)
        --last;
    return std::pair(static_cast<std::size_t>(records.pointOf(first)),
                     static_cast<std::size_t>(records.pointOf(last)) + 1);
}

void ChannelDot::place(qreal y)
{
    const bool shown = !std::isnan(y);
    // NaN never equals itself, so two hidden states are compared by the flag alone; otherwise a
    // band without a value would signal on each move.
    if (shown == m_shown && (!shown || y == m_y))
        return;
    m_shown = shown;
    if (shown)
        m_y = y;
    emit changed();
}

void ChannelMarker::setTrack(const QVariant &track)
{
    m_track = track;
    const auto value = track.value<ActivityTrack>();
    m_points = value.points;
    m_ride = value.ride;
    m_figures = value.figures;
    m_scales = value.scales;
    // The cached projection is keyed by size alone, so new points must drop it here.
    m_projection.reset();
    m_step = 0;
    qDeleteAll(m_dotItems);
    m_dotItems.clear();
    for (int band = 0; band < bandCount(); ++band)
        m_dotItems.append(new ChannelDot(this));
    // Must follow the creation of the dots, since refresh places them, and precede the signals, so
    // that readers see the new ride's values.
    refresh();
    emit trackChanged();
    emit bandsChanged();
    emit changed();
}

QVariantList ChannelMarker::dotItemValues() const
{
    QVariantList values;
    values.reserve(m_dotItems.size());
    for (QObject *dot : m_dotItems)
        values.append(QVariant::fromValue(dot));
    return values;
}

void ChannelMarker::setAxis(int axis)
{
    const ChannelAxis which = axis == 1 ? ChannelAxis::Distance : ChannelAxis::Moving;
    if (which == m_axis)
        return;
    m_axis = which;
    refresh();
    emit changed();
}

void ChannelMarker::setSize(QSizeF size)
{
    if (size == m_size)
        return;
    m_size = size;
    refresh();
    emit changed();
}

void ChannelMarker::setRouteSize(QSizeF size)
{
    if (size == m_routeSize)
        return;
    m_routeSize = size;
    emit changed();
}

void ChannelMarker::setStretchFirst(int first)
{
    if (first == m_stretchFirst)
        return;
    m_stretchFirst = first;
    emit changed();
}

void ChannelMarker::setStretchEnd(int end)
{
    if (end == m_stretchEnd)
        return;
    m_stretchEnd = end;
    emit changed();
}

std::span<const float> ChannelMarker::axisValues() const
{
    if (!m_ride || !m_figures)
        return {};
    return axisColumn(*m_ride, *m_figures, m_axis);
}

void ChannelMarker::refresh()
{
    // A record found here implies that ride, figures and scales are all set, because axisValues is
    // empty without the first two. The code that uses m_record relies on this, and placeDots needs
    // m_record set first.
    m_record = m_scales && m_scales->axis(m_axis) && m_ride
        ? recordAtStep(axisValues(), *m_scales->axis(m_axis), m_step, channelSteps(m_ride->records.size()))
        : std::nullopt;
    m_dots = placeDots();
    for (qsizetype band = 0; band < m_dotItems.size() && band < m_dots.size(); ++band)
        static_cast<ChannelDot *>(m_dotItems[band])->place(m_dots[band]);
    m_reading = m_record ? channelReading(m_ride->records, *m_figures, *m_record) : QString();
}

qreal ChannelMarker::xOf(std::size_t record) const
{
    const std::span<const float> axis = axisValues();
    if (!m_scales || !m_scales->axis(m_axis) || record >= axis.size() || !std::isfinite(axis[record]))
        return 0;
    // Just the horizontal part is used, so the value 0 and the default value span have no effect
    // on the result.
    return bandPoint(axis[record], 0, *m_scales->axis(m_axis), {}, QRectF(QPointF(0, 0), m_size)).x();
}

qreal ChannelMarker::x() const
{
    const std::optional<std::size_t> at = m_record;
    return at ? xOf(*at) : 0;
}

QList<qreal> ChannelMarker::placeDots() const
{
    QList<qreal> dots;
    const std::optional<std::size_t> at = m_record;
    if (!at)
        return dots;
    const std::span<const float> axis = axisValues();
    const int count = bandCount();
    for (int band = 0; band < count; ++band) {
        const auto index = static_cast<std::size_t>(band);
        const std::optional<float> value = channelAt(channelColumn(m_ride->records, m_scales->channels[index]), *at);
        const std::optional<ValueSpan> &span = m_scales->values[index];
        if (!value || !span) {
            // A placeholder keeps the list index equal to the band index, which refresh relies on
            // when it hands heights to the dots.
            dots.append(std::numeric_limits<qreal>::quiet_NaN());
            continue;
        }
        // Uses the painter's own band geometry, so the dot and the drawn line share one scale.
        const QPointF point =
            bandPoint(axis[*at], *value, *m_scales->axis(m_axis), *span, bandLineRect(band, count, m_size));
        dots.append(point.y());
    }
    return dots;
}


bool ChannelMarker::hasRouteDot() const
{
    const std::optional<std::size_t> at = m_record;
    return at && m_points && m_points->size() > 1 && pointNear(m_ride->records, *at)
        && *pointNear(m_ride->records, *at) < m_points->size();
}

QPointF ChannelMarker::routeDot() const
{
    if (!hasRouteDot())
        return {};
    // Projecting the route is put off until a dot is read and then reused while the marker moves;
    // a changed sketch size is noticed here.
    if (!m_projection || m_projectionSize != m_routeSize) {
        m_projection = routeProjection(*m_points, m_routeSize);
        m_projectionSize = m_routeSize;
    }
    const std::size_t point = *pointNear(m_ride->records, *m_record);
    return m_projection ? m_projection->map((*m_points)[point]) : QPointF();
}

bool ChannelMarker::hasStretch() const
{
    return m_ride && m_stretchFirst >= 0 && m_stretchEnd > m_stretchFirst
        && static_cast<std::size_t>(m_stretchFirst) < m_ride->records.size();
}

qreal ChannelMarker::stretchLeft() const
{
    return hasStretch() ? xOf(static_cast<std::size_t>(m_stretchFirst)) : 0;
}

qreal ChannelMarker::stretchRight() const
{
    if (!hasStretch())
        return 0;
    // The end is exclusive and may lie past the ride: [10, 20) ends at record 19. hasStretch has
    // ensured at least one record, so the subtraction cannot wrap.
    const std::size_t last = std::min<std::size_t>(static_cast<std::size_t>(m_stretchEnd), m_ride->records.size()) - 1;
    return xOf(last);
}

bool ChannelMarker::press(int key, int modifiers)
{
    if (!m_ride)
        return false;
    // Steps run from 0 through channelSteps, which makes one more position than there are steps.
    const std::optional<std::size_t> next = powerMarkerMove(m_step, channelSteps(m_ride->records.size()) + 1, key,
                                                            Qt::KeyboardModifiers::fromInt(modifiers));
    if (!next)
        return false;
    moveTo(*next);
    return true;
}

void ChannelMarker::pointAt(qreal x)
{
    if (m_ride)
        moveTo(stepNear(x, m_size.width(), channelSteps(m_ride->records.size())));
}

void ChannelMarker::moveTo(std::size_t step)
{
    // Pointer movement within one step ends here, without a new reading or signal.
    if (step == m_step)
        return;
    m_step = step;
    refresh();
    emit changed();
}

} // namespace kestrowan
