#pragma once

// The channel chart: one band per channel the file has (power, heart rate,
// cadence, speed, elevation), one under the other, every band over the same
// axis: the time in motion or the distance at each record.

#include "RideFigures.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QPointF>
#include <QPolygonF>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <memory>
#include <optional>
#include <span>
#include <stop_token>
#include <vector>

namespace kestrowan {

enum class Channel { Power, HeartRate, Cadence, Speed, Altitude };
enum class ChannelAxis { Moving, Distance };

// Each band is this high, in units of the look at 100 %.
inline constexpr double channelBandHeight = 96;
inline constexpr double channelStrokeWidth = 1.5;
// Room in a band above its line for the band's label, and below it.
inline constexpr double channelLabelRoom = 22;
inline constexpr double channelBottomRoom = 8;
inline constexpr double channelLabelSize = 12;

// The record's values of one channel.
const std::vector<float> &channelColumn(const RideRecords &records, Channel channel);

// The channels the file has, in the order of the bands.
std::vector<Channel> chartChannels(const RideRecords &records);

// The axis value of every record: seconds in motion or metres travelled up to it.
std::span<const float> axisColumn(const Ride &ride, const RideFigures &figures, ChannelAxis axis);

// The span of an axis: its first and last finite values (the axis grows
// along the records).
struct AxisSpan {
    double first = 0;
    double last = 0;

    double width() const { return last - first; }
};
std::optional<AxisSpan> axisSpan(std::span<const float> axis);

// The values a band spans: power, heart rate, cadence and speed from zero to
// their largest value (at least 1), elevation from its lowest to its highest
// (at least 10 m apart). Nothing for a column without a finite value.
struct ValueSpan {
    double low = 0;
    double high = 1;
};
std::optional<ValueSpan> valueSpan(Channel channel, std::span<const float> values);

// What the chart's bands and axes span, found once per file on the reading
// worker (a pass over every record of every channel), for the chart and its
// marker alike.
struct ChannelScales {
    std::vector<Channel> channels;                // the bands, in order
    std::vector<std::optional<ValueSpan>> values; // per band
    std::optional<AxisSpan> moving;
    std::optional<AxisSpan> distance;

    const std::optional<AxisSpan> &axis(ChannelAxis which) const
    {
        return which == ChannelAxis::Moving ? moving : distance;
    }
};
ChannelScales channelScales(const Ride &ride, const RideFigures &figures);

// Where band `index` of `count` lies in a chart of `size`, and where its line
// may go (below its label).
QRectF bandRect(int index, int count, QSizeF size);
QRectF bandLineRect(int index, int count, QSizeF size);

// Where a record of axis value `at` and value `value` lies in a band's line area.
QPointF bandPoint(double at, double value, const AxisSpan &axis, const ValueSpan &values, const QRectF &lineArea);

// The band's name: "МОЩНОСТЬ", "ПУЛЬС", "КАДЕНС", "СКОРОСТЬ", "ВЫСОТА".
QString bandName(Channel channel);

// The band's label: its name and what it spans: "МОЩНОСТЬ · 0–812 Вт".
QString bandLabel(Channel channel, const ValueSpan &values);

// The band's line at `columns` columns across its area: in each column the
// lowest and the highest value of the records that fall in it, in record
// order, so that no peak is lost however many records share a pixel. A line
// breaks where a whole column or more passes without a value. Empty when
// `stop` is requested meanwhile.
QList<QPolygonF> bandLines(std::span<const float> axis, std::span<const float> values, const AxisSpan &axisSpan,
                           const ValueSpan &valueSpan, const QRectF &lineArea, int columns,
                           std::stop_token stop = {});

class ChannelPainter {
public:
    ChannelPainter() = default;
    ChannelPainter(std::shared_ptr<const Ride> ride, std::shared_ptr<const RideFigures> figures,
                   std::shared_ptr<const ChannelScales> scales, ChannelAxis axis, QColor color)
        : m_ride(std::move(ride)), m_figures(std::move(figures)), m_scales(std::move(scales)), m_axis(axis),
          m_color(color)
    {
    }

    const std::shared_ptr<const Ride> &ride() const { return m_ride; }
    const std::shared_ptr<const RideFigures> &figures() const { return m_figures; }
    const std::shared_ptr<const ChannelScales> &scales() const { return m_scales; }
    ChannelAxis axis() const { return m_axis; }
    QColor color() const { return m_color; }

    // Another ride, axis or colour for the labels and baselines needs another drawing.
    bool shouldRepaint(const ChannelPainter &previous) const
    {
        return previous.m_ride != m_ride || previous.m_figures != m_figures || previous.m_scales != m_scales
            || previous.m_axis != m_axis || previous.m_color != m_color;
    }

    // The chart for an area of `size` units at a device pixel ratio: each
    // band's baseline (`color` at 30 %, a hairline), its line in the accent
    // orange and its label in `color`. Safe on any thread; linear in the
    // number of records. A null image when `stop` is requested meanwhile;
    // std::bad_alloc without memory for the picture.
    QImage render(QSizeF size, qreal devicePixelRatio, std::stop_token stop = {}) const;

private:
    std::shared_ptr<const Ride> m_ride;
    std::shared_ptr<const RideFigures> m_figures;
    std::shared_ptr<const ChannelScales> m_scales;
    ChannelAxis m_axis = ChannelAxis::Moving;
    QColor m_color;
};

} // namespace kestrowan
