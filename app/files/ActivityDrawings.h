#pragma once

#include "PowerPainter.h"
#include "RoutePainter.h"

#include <QColor>
#include <QImage>
#include <QQuickItem>
#include <QQuickPaintedItem>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

namespace kestrowan {

// The route sketch of the summary on display. The picture is rendered on a
// worker for the item's size and the window's pixel ratio and shown as one
// texture, so even a route of a million points never holds up the window; a
// new size renders again, while the same list, however often it is set again,
// does not. `ready` is true while the picture on display is that of the
// current list and size.
class RouteSketch : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariant track READ track WRITE setTrack NOTIFY trackChanged)
    Q_PROPERTY(bool ready READ ready NOTIFY readyChanged)

public:
    explicit RouteSketch(QQuickItem *parent = nullptr);

    QVariant track() const { return m_track; }
    void setTrack(const QVariant &track);
    bool ready() const { return m_ready; }

signals:
    void trackChanged();
    void readyChanged();

protected:
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;
    void itemChange(ItemChange change, const ItemChangeData &value) override;
    QSGNode *updatePaintNode(QSGNode *node, UpdatePaintNodeData *) override;

private:
    void renderAgain();
    void startRender();
    void setReady(bool ready);

    QVariant m_track;
    RoutePainter m_painter;
    QImage m_image;
    bool m_imageChanged = false;
    bool m_rendering = false;
    bool m_renderPending = false;
    bool m_ready = false;
};

// The power chart of the summary on display, drawn with the theme's on-surface
// `color` for the baseline and the label.
class PowerChart : public QQuickPaintedItem {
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

    void paint(QPainter *painter) override;

signals:
    void trackChanged();
    void colorChanged();

protected:
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;

private:
    void use(PowerPainter painter);

    QVariant m_track;
    PowerPainter m_painter{nullptr, QColor()};
};

} // namespace kestrowan
