#include "ActivityDrawings.h"

#include "ChannelMarker.h"
#include "FilesPageState.h"

#include <QFutureWatcher>
#include <QQuickWindow>
#include <QSGSimpleTextureNode>
#include <QtConcurrent>

using namespace Qt::StringLiterals;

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

WorkerPicture::~WorkerPicture()
{
    // The worker holds copies of all it reads, so it may end on its own
    // after the item is gone; the stop request makes that soon, and nothing
    // (the window closing, the process ending) waits for a whole drawing.
    m_stop.request_stop();
}

void WorkerPicture::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size())
        drawAgain(false);
}

void WorkerPicture::itemChange(ItemChange change, const ItemChangeData &value)
{
    QQuickItem::itemChange(change, value);
    // Back in a window of the same pixel ratio, the picture on display still
    // serves.
    if (change == ItemDevicePixelRatioHasChanged
        || (change == ItemSceneChange && value.window
            && (!m_ready || value.window->effectiveDevicePixelRatio() != m_drawnRatio)))
        drawAgain(false);
}

void WorkerPicture::setZoom(qreal zoom)
{
    if (zoom <= 0 || qFuzzyCompare(zoom, m_zoom))
        return;
    m_zoom = zoom;
    emit zoomChanged();
    drawAgain(false);
}

void WorkerPicture::drawAgain(bool newInputs)
{
    setReady(false);
    if (newInputs)
        show(QImage(), QString());
    // While a drawing runs, it is asked to stop and the newest request waits
    // for it, so a window being resized does not queue a drawing per step.
    if (m_drawing) {
        m_stop.request_stop();
        m_drawPending = true;
        return;
    }
    // The drawing starts once the window has laid its items out for the next
    // frame: a new file changes the inputs and, as the summary first appears,
    // the item's size in the same turn, and drawing at once would draw the
    // largest file twice, the first time for a size that is gone.
    polish();
}

void WorkerPicture::updatePolish()
{
    if (!m_drawing)
        startDrawing();
}

void WorkerPicture::startDrawing()
{
    m_drawPending = false;
    if (!window() || width() <= 0 || height() <= 0) {
        show(QImage(), QString());
        return;
    }
    const qreal ratio = window()->effectiveDevicePixelRatio();
    const qreal zoom = m_zoom;
    try {
        m_stop = std::stop_source();
        // The painters work in the units of the look at 100 %: a zoomed
        // picture is the same drawing on a smaller canvas at a higher pixel
        // ratio, which gives the item's full number of pixels with lines and
        // text grown by the zoom.
        auto work = [draw = drawing(), size = size() / zoom, ratio = ratio * zoom,
                     stop = m_stop.get_token()]() -> Result {
            // Nothing may leave the worker: the watcher would rethrow it on
            // the interface thread, where nothing catches it.
            try {
                return {draw(size, ratio, stop), QString()};
            } catch (const std::bad_alloc &) {
                return {QImage(), u"Не хватило памяти, чтобы нарисовать."_s};
            } catch (...) {
                return {QImage(), u"Не удалось нарисовать."_s};
            }
        };
        auto *watcher = new QFutureWatcher<Result>(this);
        connect(watcher, &QFutureWatcher<Result>::finished, this, [this, watcher, ratio, zoom] {
            watcher->deleteLater();
            m_drawing = false;
            if (m_drawPending) {
                startDrawing();
                return;
            }
            Result result = watcher->result();
            m_drawnRatio = ratio;
            m_imageZoom = zoom;
            show(std::move(result.image), std::move(result.failure));
            setReady(true);
        });
        watcher->setFuture(QtConcurrent::run(std::move(work)));
        m_drawing = true;
    } catch (const std::bad_alloc &) {
        // Not even the worker's task could be made.
        show(QImage(), u"Не хватило памяти, чтобы нарисовать."_s);
    }
}

void WorkerPicture::show(QImage image, QString failure)
{
    m_image = std::move(image);
    m_imageChanged = true;
    update();
    if (m_failure != failure) {
        m_failure = std::move(failure);
        emit failureChanged();
    }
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
    // A new node needs the texture whether or not the picture changed: the
    // old node went with the scene graph it belonged to.
    const bool newNode = !textureNode;
    if (newNode) {
        textureNode = new QSGSimpleTextureNode;
        textureNode->setOwnsTexture(true);
        textureNode->setFiltering(QSGTexture::Linear);
    }
    if (newNode || m_imageChanged) {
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
    drawAgain(true);
}

WorkerPicture::Drawing RouteSketch::drawing() const
{
    return drawingWith(m_painter);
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
    const bool newList = painter.powers() != m_painter.powers();
    m_painter = std::move(painter);
    if (repaint)
        drawAgain(newList);
}

WorkerPicture::Drawing PowerChart::drawing() const
{
    return drawingWith(m_painter);
}

RouteStretch::RouteStretch(QQuickItem *parent)
    : WorkerPicture(parent)
{
}

void RouteStretch::setTrack(const QVariant &track)
{
    m_track = track;
    emit trackChanged();
    restroke();
}

void RouteStretch::setFirst(int first)
{
    if (first == m_first)
        return;
    m_first = first;
    emit stretchChanged();
    restroke();
}

void RouteStretch::setEnd(int end)
{
    if (end == m_end)
        return;
    m_end = end;
    emit stretchChanged();
    restroke();
}

void RouteStretch::setColor(const QColor &color)
{
    if (color == m_color)
        return;
    m_color = color;
    emit colorChanged();
    restroke();
}

void RouteStretch::restroke()
{
    const ActivityTrack track = trackOf(m_track);
    std::optional<std::pair<std::size_t, std::size_t>> points;
    if (track.ride && m_first >= 0 && m_end > m_first)
        points = stretchPoints(track.ride->records,
                               RecordRange{static_cast<std::size_t>(m_first), static_cast<std::size_t>(m_end)});
    // No stretch: an empty one, which draws nothing.
    RoutePainter painter(points ? track.points : nullptr, points ? points->first : 0, points ? points->second : 0,
                         m_color, stretchStrokeWidth);
    if (!painter.shouldRepaint(m_painter))
        return;
    m_painter = std::move(painter);
    drawAgain(true);
}

WorkerPicture::Drawing RouteStretch::drawing() const
{
    return drawingWith(m_painter);
}

ChannelChart::ChannelChart(QQuickItem *parent)
    : WorkerPicture(parent)
{
}

void ChannelChart::setTrack(const QVariant &track)
{
    m_track = track;
    emit trackChanged();
    const ActivityTrack value = trackOf(track);
    use(ChannelPainter(value.ride, value.figures, value.scales, m_painter.axis(), m_painter.color()));
}

void ChannelChart::setAxis(int axis)
{
    const ChannelAxis which = axis == 1 ? ChannelAxis::Distance : ChannelAxis::Moving;
    if (which == m_painter.axis())
        return;
    use(ChannelPainter(m_painter.ride(), m_painter.figures(), m_painter.scales(), which, m_painter.color()));
    emit axisChanged();
}

void ChannelChart::setColor(const QColor &color)
{
    if (color == m_painter.color())
        return;
    use(ChannelPainter(m_painter.ride(), m_painter.figures(), m_painter.scales(), m_painter.axis(), color));
    emit colorChanged();
}

void ChannelChart::use(ChannelPainter painter)
{
    const bool repaint = painter.shouldRepaint(m_painter);
    // Another ride or axis: the old picture would mislead meanwhile.
    const bool newPicture = painter.ride() != m_painter.ride() || painter.axis() != m_painter.axis();
    m_painter = std::move(painter);
    if (repaint)
        drawAgain(newPicture);
}

WorkerPicture::Drawing ChannelChart::drawing() const
{
    return drawingWith(m_painter);
}

} // namespace kestrowan
