#pragma once

// The power chart's marker: a reader moves it from drawn sample to drawn sample
// with the keys or the pointer, and it names the record it stands on. It lies
// over the chart's picture, which does not change when the marker moves.

#include <QObject>
#include <QPointF>
#include <QSizeF>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

namespace kestrowan {

// How many samples of `count` the chart draws: every step-th from the first.
std::size_t powerDrawnCount(std::size_t count);

// The record (from 0, among the power records) of the `drawn`-th drawn sample.
std::size_t powerRecordOf(std::size_t drawn, std::size_t count);

// The drawn sample nearest to `x` across a chart `width` wide.
std::size_t powerDrawnNear(double x, double width, std::size_t count);

// Where a key moves the marker from the drawn sample `current` of `drawnCount`:
// Left and Right by one, Home and End to the ends, Page Down and Page Up a tenth
// back and forward (as on a slider). No position for any other key or with a
// modifier held.
std::optional<std::size_t> powerMarkerMove(std::size_t current, std::size_t drawnCount, int key,
                                           Qt::KeyboardModifiers modifiers);

// "Запись N · W Вт": the record's number counting from 1 and its power in
// whole watts.
QString powerMarkerLabel(std::size_t record, double power);

// The marker of one chart: the drawn sample it stands on, its place in the
// chart's area of `size` units and its label. A new list puts it back on the
// first sample.
class PowerMarker : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariant track READ track WRITE setTrack NOTIFY trackChanged)
    Q_PROPERTY(QSizeF size READ size WRITE setSize NOTIFY changed)
    Q_PROPERTY(int sample READ sample NOTIFY changed)
    Q_PROPERTY(QPointF position READ position NOTIFY changed)
    Q_PROPERTY(QString label READ label NOTIFY changed)

public:
    using QObject::QObject;

    QVariant track() const { return m_track; }
    void setTrack(const QVariant &track);
    QSizeF size() const { return m_size; }
    void setSize(QSizeF size);
    int sample() const { return static_cast<int>(m_sample); }
    QPointF position() const;
    QString label() const;

    // Moves the marker by a key; false for a key that does not move it.
    Q_INVOKABLE bool press(int key, int modifiers);
    // Puts the marker on the drawn sample nearest to `x` in the chart.
    Q_INVOKABLE void pointAt(qreal x);

signals:
    void trackChanged();
    void changed();

private:
    void moveTo(std::size_t sample);

    QVariant m_track;
    std::shared_ptr<const std::vector<double>> m_powers;
    double m_top = 1;
    QSizeF m_size;
    std::size_t m_sample = 0;
};

} // namespace kestrowan
