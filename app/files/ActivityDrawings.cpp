#include "ActivityDrawings.h"

#include "FilesPageState.h"

#include <QFutureWatcher>
#include <QQuickWindow>
#include <QSGSimpleTextureNode>
#include <QtConcurrent>

namespace kestrowan {

namespace {

ActivityTrack trackOf(const QVariant &value)
{
    return value.value<ActivityTrack>();
}

} // namespace

WorkerPicture::WorkerPicture(QQuickItem *parent)
    : QQuickItem(parent)
{
    setFlag(ItemHasContents, true);
}

void WorkerPicture::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size())
        drawAgain();
}

void WorkerPicture::itemChange(ItemChange change, const ItemChangeData &value)
{
    QQuickItem::itemChange(change, value);
    if (change == ItemDevicePixelRatioHasChanged || (change == ItemSceneChange && value.window))
        drawAgain();
}

void WorkerPicture::setZoom(qreal zoom)
{
    if (zoom <= 0 || qFuzzyCompare(zoom, m_zoom))
        return;
    m_zoom = zoom;
    emit zoomChanged();
    drawAgain();
}

void WorkerPicture::drawAgain()
{
    setReady(false);
    // While a drawing runs, a newer request waits for it, so a window being
    // resized does not queue a drawing per step.
    if (m_drawing) {
        m_drawPending = true;
        return;
    }
    startDrawing();
}

void WorkerPicture::startDrawing()
{
    m_drawPending = false;
    if (!window() || width() <= 0 || height() <= 0) {
        m_image = QImage();
        m_imageChanged = true;
        update();
        return;
    }
    m_drawing = true;
    const qreal zoom = m_zoom;
    auto *watcher = new QFutureWatcher<QImage>(this);
    connect(watcher, &QFutureWatcher<QImage>::finished, this, [this, watcher, zoom] {
        watcher->deleteLater();
        m_drawing = false;
        if (m_drawPending) {
            startDrawing();
            return;
        }
        m_image = watcher->result();
        m_imageZoom = zoom;
        m_imageChanged = true;
        update();
        setReady(true);
    });
    // The painters work in the units of the look at 100 %: a zoomed picture is
    // the same drawing on a smaller canvas at a higher pixel ratio, which gives
    // the item's full number of pixels with lines and text grown by the zoom.
    watcher->setFuture(QtConcurrent::run(drawing(), size() / zoom, window()->effectiveDevicePixelRatio() * zoom));
}

void WorkerPicture::setReady(bool ready)
{
    if (m_ready == ready)
        return;
    m_ready = ready;
    emit readyChanged();
}

QSGNode *WorkerPicture::updatePaintNode(QSGNode *node, UpdatePaintNodeData *)
{
    auto *textureNode = static_cast<QSGSimpleTextureNode *>(node);
    if (m_image.isNull()) {
        delete textureNode;
        m_imageChanged = false;
        return nullptr;
    }
    if (!textureNode) {
        textureNode = new QSGSimpleTextureNode;
        textureNode->setOwnsTexture(true);
        textureNode->setFiltering(QSGTexture::Linear);
    }
    if (m_imageChanged) {
        textureNode->setTexture(window()->createTextureFromImage(m_image, QQuickWindow::TextureHasAlphaChannel));
        m_imageChanged = false;
    }
    // Shown at the size it was drawn for; a new size draws it again.
    textureNode->setRect(QRectF(QPointF(0, 0), m_image.deviceIndependentSize() * m_imageZoom));
    return textureNode;
}

RouteSketch::RouteSketch(QQuickItem *parent)
    : WorkerPicture(parent)
{
}

void RouteSketch::setTrack(const QVariant &track)
{
    m_track = track;
    emit trackChanged();
    RoutePainter painter(trackOf(track).points);
    if (!painter.shouldRepaint(m_painter))
        return;
    m_painter = std::move(painter);
    drawAgain();
}

std::function<QImage(QSizeF, qreal)> RouteSketch::drawing() const
{
    return [painter = m_painter](QSizeF size, qreal ratio) { return painter.render(size, ratio); };
}

PowerChart::PowerChart(QQuickItem *parent)
    : WorkerPicture(parent)
{
}

void PowerChart::setTrack(const QVariant &track)
{
    m_track = track;
    emit trackChanged();
    use(PowerPainter(trackOf(track).powers, m_painter.color()));
}

void PowerChart::setColor(const QColor &color)
{
    if (color == m_painter.color())
        return;
    use(PowerPainter(m_painter.powers(), color));
    emit colorChanged();
}

void PowerChart::use(PowerPainter painter)
{
    const bool repaint = painter.shouldRepaint(m_painter);
    m_painter = std::move(painter);
    if (repaint)
        drawAgain();
}

std::function<QImage(QSizeF, qreal)> PowerChart::drawing() const
{
    return [painter = m_painter](QSizeF size, qreal ratio) { return painter.render(size, ratio); };
}

} // namespace kestrowan
