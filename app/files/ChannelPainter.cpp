/*
 * Turns a ride's channel columns into stacked bands that share one horizontal axis, and paints
 * them into an image. channelScales first finds the bands and what they and the axes span;
 * bandRect, bandLineRect and bandPoint then map axis values and channel values to positions.
 * bandLines reduces the records to at most two vertices per column, and render strokes those lines
 * between the baselines below and the labels on top. A stop request is looked at during the pass
 * over the records and again before a result is used.
 */
#include "ChannelPainter.h"

#include "PowerPainter.h"
#include "RideTexts.h"
#include "RoutePainter.h"
#include "StrokeRaster.h"

#include <QFont>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <new>

using namespace Qt::StringLiterals;

namespace kestrowan {

namespace {

// How often the lines' pass over the records looks at the stop request.
constexpr std::size_t recordsPerCheck = 1 << 16;

} // namespace

// Returns a reference into the records, so they must outlive it and any span made from it.
// Altitude leaves the switch so that the function ends in a return for any value.
const std::vector<float> &channelColumn(const RideRecords &records, Channel channel)
{
    switch (channel) {
    case Channel::Power:
        return records.power;
    case Channel::HeartRate:
        return records.heartRate;
    case Channel::Cadence:
        return records.cadence;
    case Channel::Speed:
        return records.speed;
    case Channel::Altitude:
        break;
    }
    return records.altitude;
}

std::vector<Channel> chartChannels(const RideRecords &records)
{
    std::vector<Channel> channels;
    // This order is the order of the bands from top to bottom. A column that is present but holds
    // no finite value still gets a band.
    for (const Channel channel :
         {Channel::Power, Channel::HeartRate, Channel::Cadence, Channel::Speed, Channel::Altitude})
        if (!channelColumn(records, channel).empty())
            channels.push_back(channel);
    return channels;
}

std::span<const float> axisColumn(const Ride &ride, const RideFigures &figures, ChannelAxis axis)
{
    return axis == ChannelAxis::Moving ? std::span<const float>(figures.movingAxis)
                                       : std::span<const float>(ride.records.distance);
}

std::optional<AxisSpan> axisSpan(std::span<const float> axis)
{
    const auto first = std::find_if(axis.begin(), axis.end(), [](float value) { return std::isfinite(value); });
    if (first == axis.end())
        return std::nullopt;
    // Cannot fail once a first finite value exists; at worst it finds that same one. The maximum
    // below keeps the width from going negative.
    const auto last = std::find_if(axis.rbegin(), axis.rend(), [](float value) { return std::isfinite(value); });
    return AxisSpan{*first, std::max<double>(*first, *last)};
}

std::optional<ValueSpan> valueSpan(Channel channel, std::span<const float> values)
{
    bool any = false;
    double low = 0, high = 0;
    for (const float value : values) {
        if (!std::isfinite(value))
            continue;
        // The first finite value seeds both ends, so the initial zeros never enter the range.
        low = any ? std::min<double>(low, value) : value;
        high = any ? std::max<double>(high, value) : value;
        any = true;
    }
    if (!any)
        return std::nullopt;
    // Heart rate and elevation never come near zero, and their changes are
    // what a reader looks for; the others stop at zero when the rider does.
    if (channel == Channel::HeartRate || channel == Channel::Altitude) {
        // A nearly flat column is widened around its middle, so that small wavering does not fill
        // the band: 140 to 144 becomes 137 to 147.
        constexpr double smallest = 10;
        if (high - low < smallest) {
            const double middle = (low + high) / 2;
            return ValueSpan{middle - smallest / 2, middle + smallest / 2};
        }
        return ValueSpan{low, high};
    }
    // Zero is always inside the span, and a column of zeros still spans 0 to 1, which leaves a
    // height to divide by.
    return ValueSpan{std::min(0.0, low), std::max(1.0, high)};
}

ChannelScales channelScales(const Ride &ride, const RideFigures &figures)
{
    ChannelScales scales;
    scales.channels = chartChannels(ride.records);
    // Adds an entry for each channel, even an empty one, so that values and channels can be read
    // with the same index.
    for (const Channel channel : scales.channels)
        scales.values.push_back(valueSpan(channel, channelColumn(ride.records, channel)));
    scales.moving = axisSpan(axisColumn(ride, figures, ChannelAxis::Moving));
    scales.distance = axisSpan(axisColumn(ride, figures, ChannelAxis::Distance));
    return scales;
}

QRectF bandRect(int index, int count, QSizeF size)
{
    // A count of zero is treated as one band to avoid dividing by zero.
    const double height = size.height() / std::max(count, 1);
    return {0, index * height, size.width(), height};
}

QRectF bandLineRect(int index, int count, QSizeF size)
{
    const QRectF band = bandRect(index, count, size);
    // A band 96 high leaves 66 for its line; in the first band that is from 22 down to 88.
    return band.adjusted(0, channelLabelRoom, 0, -channelBottomRoom);
}

QPointF bandPoint(double at, double value, const AxisSpan &axis, const ValueSpan &values, const QRectF &lineArea)
{
    // A span without width puts the point at the left edge, and one without height puts it at the
    // bottom. In an area from 22 to 88, the value 50 of 0 to 200 lies a quarter of the way up, at
    // 71.5.
    const double across = axis.width() > 0 ? (at - axis.first) / axis.width() : 0;
    const double up = values.high > values.low ? (value - values.low) / (values.high - values.low) : 0;
    return {lineArea.left() + across * lineArea.width(), lineArea.bottom() - up * lineArea.height()};
}

QString bandName(Channel channel)
{
    // Indexed by the enum's number, so the names must stay in the order of Channel.
    static const char *const names[] = {"МОЩНОСТЬ", "ПУЛЬС", "КАДЕНС", "СКОРОСТЬ", "ВЫСОТА"};
    return QString::fromUtf8(names[static_cast<int>(channel)]);
}

QString bandLabel(Channel channel, const ValueSpan &values)
{
    const QString high = channelValueText(channel, values.high);
    // The low end without the unit, which the high end carries.
    const QString low = channelValueText(channel, values.low).section(u' ', 0, 0);
    return bandName(channel) + u" · "_s + low + u"–"_s + high;
}

QList<QPolygonF> bandLines(std::span<const float> axis, std::span<const float> values, const AxisSpan &axisSpan,
                           const ValueSpan &valueSpan, const QRectF &lineArea, int columns, std::stop_token stop)
{
    QList<QPolygonF> lines;
    if (columns <= 0)
        return lines;
    // With a zero-width axis the divisor is 1 and its records fall into column 0.
    const double perColumn = axisSpan.width() > 0 ? axisSpan.width() / columns : 1;
    const double columnWidth = lineArea.width() / columns;
    const auto y = [&](double value) {
        return bandPoint(axisSpan.first, value, axisSpan, valueSpan, lineArea).y();
    };
    // The column being gathered: its lowest and highest value and which came first.
    int column = -1;
    double low = 0, high = 0;
    std::size_t lowAt = 0, highAt = 0;
    bool gap = false;
    const auto flush = [&] {
        if (column < 0)
            return;
        // Vertices sit in the middle of their column. Values 3, 9, 5 in one column give a vertex
        // at 3 and then one at 9, the order in which the extremes came.
        const double x = lineArea.left() + (column + 0.5) * columnWidth;
        QPolygonF &line = lines.back();
        if (low == high) {
            line.append({x, y(low)});
        } else if (lowAt < highAt) {
            line.append({x, y(low)});
            line.append({x, y(high)});
        } else {
            line.append({x, y(high)});
            line.append({x, y(low)});
        }
    };
    const std::size_t count = std::min(axis.size(), values.size());
    for (std::size_t i = 0; i < count; ++i) {
        // The empty result looks the same as a column without values, so a caller has to ask the
        // stop token which it was.
        if (i % recordsPerCheck == 0 && stop.stop_requested())
            return {};
        const double at = axis[i];
        const double value = values[i];
        if (!std::isfinite(at))
            continue;
        if (!std::isfinite(value)) {
            gap = true;
            continue;
        }
        // The axis end would fall one past the last column: over 0 to 100 with 50 columns, 7 lands
        // in column 3, while 100 gives 50 and is held at 49.
        const int c = std::clamp(static_cast<int>((at - axisSpan.first) / perColumn), 0, columns - 1);
        if (c != column) {
            // The finished column belongs to the line before the break, so it is written before a
            // new line may be started.
            flush();
            // A break needs both a missing value and at least one skipped column. Records that are
            // merely far apart stay joined, and a short dropout within neighbouring columns leaves
            // no hole.
            if (lines.isEmpty() || (gap && c > column + 1))
                lines.append(QPolygonF());
            column = c;
            low = high = value;
            lowAt = highAt = i;
        } else if (value < low) {
            low = value;
            lowAt = i;
        } else if (value > high) {
            high = value;
            highAt = i;
        }
        gap = false;
    }
    flush();
    return lines;
}

QImage ChannelPainter::render(QSizeF size, qreal devicePixelRatio, std::stop_token stop) const
{
    QImage image = transparentPicture(size, devicePixelRatio);
    if (image.isNull())
        return image;
    const QSize pixels = image.size();
    if (!m_ride || !m_figures || !m_scales)
        return image;
    const RideRecords &records = m_ride->records;
    const std::vector<Channel> &channels = m_scales->channels;
    const std::span<const float> axis = axisColumn(*m_ride, *m_figures, m_axis);
    const std::optional<AxisSpan> &span = m_scales->axis(m_axis);
    if (channels.empty() || !span)
        return image;

    // Lines of all bands gather in one set of cells at device resolution and become a picture
    // once, after the loop.
    StrokeCells lineCells(pixels);
    if (lineCells.isNull())
        throw std::bad_alloc();
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, true);
    QFont font = painter.font();
    font.setPixelSize(static_cast<int>(channelLabelSize));
    painter.setFont(font);
    QColor faint = m_color;
    faint.setAlphaF(0.3f);
    const int count = static_cast<int>(channels.size());
    // One column per device pixel, so a sharper screen also gets finer lines.
    const int columns = pixels.width();
    std::vector<QString> labels;
    for (int band = 0; band < count; ++band) {
        const Channel channel = channels[static_cast<std::size_t>(band)];
        const std::span<const float> values = channelColumn(records, channel);
        const std::optional<ValueSpan> &range = m_scales->values[static_cast<std::size_t>(band)];
        const QRectF area = bandLineRect(band, count, size);
        // Width 0 is Qt's cosmetic pen: one pixel wide whatever the scale.
        painter.setPen(QPen(faint, 0));
        painter.drawLine(QPointF(0, area.bottom()), QPointF(size.width(), area.bottom()));
        if (!range) {
            // A band without values still adds its label, because the last loop reads the labels
            // by band index.
            labels.push_back(bandName(channel));
            continue;
        }
        labels.push_back(bandLabel(channel, *range));
        QList<QPolygonF> lines = bandLines(axis, values, *span, *range, area, columns, stop);
        if (stop.stop_requested())
            return QImage();
        for (QPolygonF &line : lines) {
            // bandLines works in chart units and the cells in device pixels, so the vertices,
            // stroke width and miter limit are all scaled by the same ratio.
            for (QPointF &vertex : line)
                vertex *= devicePixelRatio;
            lineCells.stroke(line, channelStrokeWidth * devicePixelRatio,
                             powerMiterLimit * channelStrokeWidth * devicePixelRatio);
        }
    }
    const QImage lineImage = std::move(lineCells).toImage(drawingAccent, devicePixelRatio, {}, stop);
    if (lineImage.isNull())
        return QImage(); // stopped
    painter.drawImage(QPointF(0, 0), lineImage);
    // Labels come after the line picture, so that a neighbouring band's stroke cannot cover them.
    // They may run past a narrow chart's box, as clipping is off.
    painter.setPen(m_color);
    for (int band = 0; band < count; ++band) {
        const QRectF box = bandRect(band, count, size).adjusted(0, 4, 0, 0);
        painter.drawText(box, Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip, labels[static_cast<std::size_t>(band)]);
    }
    return image;
}

} // namespace kestrowan
