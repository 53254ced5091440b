/*
 * Turns a ride's power samples into a chart picture. The samples are thinned, placed as vertices
 * in logical units, then scaled to device pixels and stroked in a separate raster. The picture is
 * built from the bottom up: baseline, power line, label. The scale and the label both take their
 * top from powerTop, so the number shown is the value that reaches the upper inset.
 */
#include "PowerPainter.h"

#include "FileFigures.h"
#include "RoutePainter.h"
#include "StrokeRaster.h"

#include <QFont>
#include <QPainter>

#include <algorithm>
#include <new>

using namespace Qt::StringLiterals;

namespace kestrowan {

// The floor of 1 keeps powerPoint from dividing by zero when every sample is 0. With top as the
// first argument of std::max, a NaN sample leaves it unchanged.
double powerTop(std::span<const double> powers)
{
    double top = 1.0;
    for (double power : powers)
        top = std::max(top, power);
    return top;
}

std::size_t powerStep(std::size_t count)
{
    // The division drops its remainder: 2999 samples give step 1 and are all drawn, 3000 give step
    // 2 and 1500 vertices.
    return std::max<std::size_t>(1, count / 1500);
}

QPointF powerPoint(std::size_t index, std::size_t count, double power, double top, QSizeF size)
{
    // A single sample would otherwise divide by zero; it lands at x 0.
    const double last = static_cast<double>(std::max<std::size_t>(count - 1, 1));
    // In a height of 120, 0 W lies at y 100, half the top at 60 and the top at 20.
    return {static_cast<double>(index) / last * size.width(),
            (size.height() - powerChartInset) - power / top * (size.height() - 2 * powerChartInset)};
}

QPolygonF powerVertices(std::span<const double> powers, QSizeF size)
{
    QPolygonF vertices;
    const std::size_t count = powers.size();
    if (count == 0)
        return vertices;
    const double top = powerTop(powers);
    const std::size_t step = powerStep(count);
    vertices.reserve(static_cast<qsizetype>(count / step + 1));
    for (std::size_t i = 0; i < count; i += step)
        vertices.append(powerPoint(i, count, powers[i], top, size));
    return vertices;
}

QString powerTopLabel(double top)
{
    return roundedWatts(top) + u" Вт"_s;
}

QImage PowerPainter::render(QSizeF size, qreal devicePixelRatio, std::stop_token stop) const
{
    QImage image = transparentPicture(size, devicePixelRatio);
    if (image.isNull())
        return image;
    const QSize pixels = image.size();
    if (!m_powers || m_powers->empty())
        return image;
    const std::span<const double> powers(*m_powers);

    // The power line of a long ride crosses itself thousands of times, which
    // QPainter takes a long while to fill; it is stroked on its own and laid
    // over the baseline.
    StrokeCells line(pixels);
    if (line.isNull())
        throw std::bad_alloc();
    QPolygonF vertices = powerVertices(powers, size);
    // The raster is sized in device pixels, so vertices, stroke width and miter reach are all
    // scaled by the ratio.
    for (QPointF &vertex : vertices)
        vertex *= devicePixelRatio;
    line.stroke(vertices, powerStrokeWidth * devicePixelRatio, powerMiterLimit * powerStrokeWidth * devicePixelRatio);

    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setBrush(Qt::NoBrush);
    const double baseline = size.height() - powerChartInset;
    QColor faint = m_color;
    faint.setAlphaF(0.3f);
    // Width 0 makes a cosmetic pen, one pixel wide at any scale.
    painter.setPen(QPen(faint, 0, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
    painter.drawLine(QPointF(0, baseline), QPointF(size.width(), baseline));

    const QImage lineImage = std::move(line).toImage(drawingAccent, devicePixelRatio, {}, stop);
    if (lineImage.isNull())
        return QImage(); // stopped
    painter.drawImage(QPointF(0, 0), lineImage);

    QFont font = painter.font();
    font.setPixelSize(static_cast<int>(powerLabelSize));
    painter.setFont(font);
    painter.setPen(m_color);
    const QString label = powerTopLabel(powerTop(powers));
    painter.drawText(QRectF(0, 0, size.width(), size.height()), Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip, label);
    return image;
}

} // namespace kestrowan
