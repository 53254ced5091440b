#pragma once

#include "ChannelPainter.h"
#include "PowerPainter.h"
#include "RoutePainter.h"

#include <QColor>
#include <QImage>
#include <QQuickItem>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <stop_token>

namespace kestrowan {

// A picture drawn on a worker for the item's size and the window's pixel
// ratio and shown as one texture, so that drawing a large file never holds up
// the window. `ready` is true while the picture on display is that of the
// current inputs and size. One drawing runs at a time: a newer request (new
// inputs, a resize, another look) asks the running one to stop, which it does
// within a run of points or a band of rows, and is drawn once it has. New
// inputs take the old picture away at once. A drawing that fails shows
// `failure`, a short text, instead of a picture.
class WorkerPicture : public QQuickItem {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(bool ready READ ready NOTIFY readyChanged)
    Q_PROPERTY(QString failure READ failure NOTIFY failureChanged)
    // The window's zoom: the drawing's lines, margins and label grow with the
    // rest of the window, and the picture is drawn again at the new size.
    Q_PROPERTY(qreal zoom READ zoom WRITE setZoom NOTIFY zoomChanged)

public:
    explicit WorkerPicture(QQuickItem *parent = nullptr);
    // Asks a running drawing to stop; nothing waits for it.
    ~WorkerPicture() override;

    bool ready() const { return m_ready; }
    const QString &failure() const { return m_failure; }
    // The picture on display, or about to be.
    const QImage &picture() const { return m_image; }
    qreal zoom() const { return m_zoom; }
    void setZoom(qreal zoom);

signals:
    void readyChanged();
    void failureChanged();
    void zoomChanged();

protected:
    // The drawing of the current inputs; runs on a worker, so it holds copies.
    // It stops early, with any result, once its stop token is requested.
    using Drawing = std::function<QImage(QSizeF size, qreal ratio, std::stop_token stop)>;
    virtual Drawing drawing() const = 0;
    // A drawing by a copy of `painter`, which has render(size, ratio, stop).
    template <typename Painter>
    static Drawing drawingWith(const Painter &painter)
    {
        return [painter](QSizeF size, qreal ratio, std::stop_token stop) { return painter.render(size, ratio, stop); };
    }
    // Asks for the picture to be drawn again; with `newInputs` the picture on
    // display, which shows the old inputs, is taken away meanwhile.
    void drawAgain(bool newInputs);

    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;
    void itemChange(ItemChange change, const ItemChangeData &value) override;
    QSGNode *updatePaintNode(QSGNode *node, UpdatePaintNodeData *) override;
    void updatePolish() override;

private:
    struct Result {
        QImage image;
        QString failure;
    };

    void startDrawing();
    void show(QImage image, QString failure);
    void setReady(bool ready);

    QImage m_image;
    qreal m_imageZoom = 1;  // the zoom m_image was drawn at
    qreal m_zoom = 1;
    QString m_failure;
    bool m_imageChanged = false;
    bool m_drawing = false;
    bool m_drawPending = false;
    bool m_ready = false;
    std::stop_source m_stop; // of the running drawing
    qreal m_drawnRatio = 0;  // of the picture on display
};

// The route sketch of the summary on display. The same list, however often it
// is set again, is not drawn again.
class RouteSketch : public kestrowan::WorkerPicture {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariant track READ track WRITE setTrack NOTIFY trackChanged)

public:
    explicit RouteSketch(QQuickItem *parent = nullptr);

    QVariant track() const { return m_track; }
    void setTrack(const QVariant &track);

signals:
    void trackChanged();

protected:
    Drawing drawing() const override;

private:
    QVariant m_track;
    RoutePainter m_painter;
};

// The power chart of the summary on display, drawn with the theme's on-surface
// `color` for the baseline and the label. A new list or colour draws it again.
class PowerChart : public kestrowan::WorkerPicture {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariant track READ track WRITE setTrack NOTIFY trackChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)

public:
    explicit PowerChart(QQuickItem *parent = nullptr);

    QVariant track() const { return m_track; }
    void setTrack(const QVariant &track);
    QColor color() const { return m_painter.color(); }
    void setColor(const QColor &color);

signals:
    void trackChanged();
    void colorChanged();

protected:
    Drawing drawing() const override;

private:
    void use(PowerPainter painter);

    QVariant m_track;
    PowerPainter m_painter{nullptr, QColor()};
};

// A stretch of the route (a marked lap, effort or leg: records [first, end))
// drawn over the sketch, placed as the sketch places the whole track, in
// `color` and wider than the sketch's line, so that the sketch itself is not
// drawn again. Nothing is drawn while no stretch is marked.
class RouteStretch : public kestrowan::WorkerPicture {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariant track READ track WRITE setTrack NOTIFY trackChanged)
    Q_PROPERTY(int first READ first WRITE setFirst NOTIFY stretchChanged)
    Q_PROPERTY(int end READ end WRITE setEnd NOTIFY stretchChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)

public:
    explicit RouteStretch(QQuickItem *parent = nullptr);

    QVariant track() const { return m_track; }
    void setTrack(const QVariant &track);
    int first() const { return m_first; }
    void setFirst(int first);
    int end() const { return m_end; }
    void setEnd(int end);
    QColor color() const { return m_color; }
    void setColor(const QColor &color);

signals:
    void trackChanged();
    void stretchChanged();
    void colorChanged();

protected:
    Drawing drawing() const override;

private:
    void restroke();

    QVariant m_track;
    int m_first = -1;
    int m_end = -1;
    QColor m_color;
    RoutePainter m_painter;
};

// The chart of every channel of the summary on display, over the time in
// motion (`axis` 0) or the distance (1), its labels and baselines in the
// theme's on-surface `color`. A new ride, axis or colour draws it again.
class ChannelChart : public kestrowan::WorkerPicture {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariant track READ track WRITE setTrack NOTIFY trackChanged)
    Q_PROPERTY(int axis READ axis WRITE setAxis NOTIFY axisChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)

public:
    explicit ChannelChart(QQuickItem *parent = nullptr);

    QVariant track() const { return m_track; }
    void setTrack(const QVariant &track);
    int axis() const { return static_cast<int>(m_painter.axis()); }
    void setAxis(int axis);
    QColor color() const { return m_painter.color(); }
    void setColor(const QColor &color);

signals:
    void trackChanged();
    void axisChanged();
    void colorChanged();

protected:
    Drawing drawing() const override;

private:
    void use(ChannelPainter painter);

    QVariant m_track;
    ChannelPainter m_painter;
};

} // namespace kestrowan
