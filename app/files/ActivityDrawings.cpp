#include "ActivityDrawings.h"

#include "FilesPageState.h"

#include <QFutureWatcher>
#include <QPainter>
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

RouteSketch::RouteSketch(QQuickItem *parent)
    : QQuickItem(parent)
{
    setFlag(ItemHasContents, true);
}

void RouteSketch::setTrack(const QVariant &track)
{
    m_track = track;
    emit trackChanged();
    RoutePainter painter(trackOf(track).points);
    if (!painter.shouldRepaint(m_painter))
        return;
    m_painter = std::move(painter);
    renderAgain();
}

void RouteSketch::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size())
        renderAgain();
}

void RouteSketch::itemChange(ItemChange change, const ItemChangeData &value)
{
    QQuickItem::itemChange(change, value);
    if (change == ItemDevicePixelRatioHasChanged || (change == ItemSceneChange && value.window))
        renderAgain();
}

void RouteSketch::renderAgain()
{
    setReady(false);
    // One render at a time: while one runs, a newer request waits for it, so a
    // window being resized does not queue a render per step.
    if (m_rendering) {
        m_renderPending = true;
        return;
    }
    startRender();
}

void RouteSketch::startRender()
{
    if (!window() || width() <= 0 || height() <= 0) {
        m_image = QImage();
        m_imageChanged = true;
        update();
        return;
    }
    m_rendering = true;
    m_renderPending = false;
    auto *watcher = new QFutureWatcher<QImage>(this);
    connect(watcher, &QFutureWatcher<QImage>::finished, this, [this, watcher] {
        watcher->deleteLater();
        m_rendering = false;
        if (m_renderPending) {
            startRender();
            return;
        }
        m_image = watcher->result();
        m_imageChanged = true;
        update();
        setReady(true);
    });
    watcher->setFuture(QtConcurrent::run([painter = m_painter, size = size(), ratio = window()->effectiveDevicePixelRatio()] {
        return painter.render(size, ratio);
    }));
}

void RouteSketch::setReady(bool ready)
{
    if (m_ready == ready)
        return;
    m_ready = ready;
    emit readyChanged();
}

QSGNode *RouteSketch::updatePaintNode(QSGNode *node, UpdatePaintNodeData *)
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
    // Drawn at the size it was rendered for; a resize renders it again.
    textureNode->setRect(QRectF(QPointF(0, 0), m_image.deviceIndependentSize()));
    return textureNode;
}

PowerChart::PowerChart(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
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
        update();
}

void PowerChart::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickPaintedItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size())
        update();
}

void PowerChart::paint(QPainter *painter)
{
    m_painter.paint(*painter, size());
}

} // namespace kestrowan
