#pragma once

// The channel chart's marker: a reader moves it along the chart's axis with
// the keys or the pointer; it reads every channel at the record it stands on,
// puts a dot on each band's line and one at that place on the route sketch,
// and shows where a marked lap or effort lies on the chart. It lies over the
// pictures, which do not change when it moves.

#include "ChannelPainter.h"
#include "RoutePainter.h"

#include <QObject>
#include <QPointF>
#include <QSizeF>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace kestrowan {

// How many steps the keys move the marker across the whole axis: one per
// record for a short file, at most a thousand.
std::size_t channelSteps(std::size_t records);

// The record at step `step` of `steps` along an axis: the last one whose axis
// value is at most the step's, or the first with a value when none is.
// Nothing when no record has a value on the axis.
std::optional<std::size_t> recordAtStep(std::span<const float> axis, const AxisSpan &span, std::size_t step,
                                        std::size_t steps);

// The step nearest to `x` across a chart `width` wide.
std::size_t stepNear(double x, double width, std::size_t steps);

// The track point of a record, or of the nearest record before it that has
// one, or after it; nothing for a track without points. Without a column of
// points every record is the point of its own number.
std::optional<std::size_t> pointNear(const RideRecords &records, std::size_t record);

// The track points of a stretch of records, [first, end) in ActivitySummary::points;
// nothing when no record of the stretch has a position.
std::optional<std::pair<std::size_t, std::size_t>> stretchPoints(const RideRecords &records, RecordRange range);

// One band's dot at the marker, for QML: made once per ride and moved with
// the marker, so a move makes no new objects.
class ChannelDot : public QObject {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(qreal y READ y NOTIFY changed)
    Q_PROPERTY(bool shown READ shown NOTIFY changed)

public:
    using QObject::QObject;
    qreal y() const { return m_y; }
    bool shown() const { return m_shown; }
    // NaN: the band has no value at the marker.
    void place(qreal y);

signals:
    void changed();

private:
    qreal m_y = 0;
    bool m_shown = false;
};

class ChannelMarker : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariant track READ track WRITE setTrack NOTIFY trackChanged)
    // 0: time in motion, 1: distance.
    Q_PROPERTY(int axis READ axis WRITE setAxis NOTIFY changed)
    // The chart's and the sketch's areas, in units of the look at 100 %.
    Q_PROPERTY(QSizeF size READ size WRITE setSize NOTIFY changed)
    Q_PROPERTY(QSizeF routeSize READ routeSize WRITE setRouteSize NOTIFY changed)
    // The marked stretch of records, [stretchFirst, stretchEnd); -1 for none.
    Q_PROPERTY(int stretchFirst READ stretchFirst WRITE setStretchFirst NOTIFY changed)
    Q_PROPERTY(int stretchEnd READ stretchEnd WRITE setStretchEnd NOTIFY changed)

    Q_PROPERTY(int bandCount READ bandCount NOTIFY changed)
    // How high each band is drawn, in units of the look at 100 %.
    Q_PROPERTY(qreal bandHeight READ bandHeight CONSTANT)
    Q_PROPERTY(int step READ step NOTIFY changed)
    Q_PROPERTY(qreal x READ x NOTIFY changed)
    // One dot per band on its line at the marker (the objects of dotItems(),
    // as a variant list: qmllint knows no property type of a list of objects).
    Q_PROPERTY(QVariantList dotItems READ dotItemValues NOTIFY bandsChanged)
    Q_PROPERTY(QString reading READ reading NOTIFY changed)
    Q_PROPERTY(bool hasRouteDot READ hasRouteDot NOTIFY changed)
    Q_PROPERTY(QPointF routeDot READ routeDot NOTIFY changed)
    Q_PROPERTY(bool hasStretch READ hasStretch NOTIFY changed)
    Q_PROPERTY(qreal stretchLeft READ stretchLeft NOTIFY changed)
    Q_PROPERTY(qreal stretchRight READ stretchRight NOTIFY changed)

public:
    using QObject::QObject;

    QVariant track() const { return m_track; }
    void setTrack(const QVariant &track);
    int axis() const { return static_cast<int>(m_axis); }
    void setAxis(int axis);
    QSizeF size() const { return m_size; }
    void setSize(QSizeF size);
    QSizeF routeSize() const { return m_routeSize; }
    void setRouteSize(QSizeF size);
    int stretchFirst() const { return m_stretchFirst; }
    void setStretchFirst(int first);
    int stretchEnd() const { return m_stretchEnd; }
    void setStretchEnd(int end);

    int bandCount() const { return m_scales ? static_cast<int>(m_scales->channels.size()) : 0; }
    static qreal bandHeight() { return channelBandHeight; }
    int step() const { return static_cast<int>(m_step); }
    qreal x() const;
    // Per band: how far down the band's line is at the marker; NaN where the
    // band has no value there.
    const QList<qreal> &dots() const { return m_dots; }
    const QList<QObject *> &dotItems() const { return m_dotItems; }
    QVariantList dotItemValues() const;
    const QString &reading() const { return m_reading; }
    bool hasRouteDot() const;
    QPointF routeDot() const;
    bool hasStretch() const;
    qreal stretchLeft() const;
    qreal stretchRight() const;

    // Moves the marker by a key, as on the power chart; false for a key that
    // does not move it.
    Q_INVOKABLE bool press(int key, int modifiers);
    // Puts the marker on the step nearest to `x` in the chart.
    Q_INVOKABLE void pointAt(qreal x);

signals:
    void trackChanged();
    void changed();
    void bandsChanged();

private:
    std::span<const float> axisValues() const;
    // Finds the record at the marker and what it reads there, once per move.
    void refresh();
    QList<qreal> placeDots() const;
    // Where a record lies across the chart.
    qreal xOf(std::size_t record) const;
    void moveTo(std::size_t step);

    QVariant m_track;
    std::shared_ptr<const std::vector<TrackPoint>> m_points;
    std::shared_ptr<const Ride> m_ride;
    std::shared_ptr<const RideFigures> m_figures;
    std::shared_ptr<const ChannelScales> m_scales;
    ChannelAxis m_axis = ChannelAxis::Moving;
    QSizeF m_size;
    QSizeF m_routeSize;
    int m_stretchFirst = -1;
    int m_stretchEnd = -1;
    std::size_t m_step = 0;
    std::optional<std::size_t> m_record;
    QList<qreal> m_dots;
    QList<QObject *> m_dotItems; // children of the marker
    QString m_reading;
    // The sketch's projection, made when the dot is first asked for at a size.
    mutable std::optional<RouteProjection> m_projection;
    mutable QSizeF m_projectionSize;
};

} // namespace kestrowan
