#pragma once

// The route sketch as QPainter strokes it from every point at full precision,
// and a comparison of two pictures of it: what the fast sketch is held to.

#include "RoutePainter.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <cstdlib>
#include <span>

namespace kestrowan::testing {

inline QImage referenceRoute(std::span<const TrackPoint> points, QSizeF size, qreal ratio)
{
    QImage image((size * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    QPainterPath path;
    for (const QPolygonF &line : routeSubpaths(points, size)) {
        path.moveTo(line.constFirst());
        for (qsizetype i = 1; i < line.size(); ++i)
            path.lineTo(line[i]);
    }
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(drawingAccent, routeStrokeWidth, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(path);
    return image;
}

struct InkDifference {
    qint64 inked = 0;     // pixels with ink in either picture
    qint64 differing = 0; // of those, the ones whose coverage differs by more than a quarter
    double share() const { return inked ? double(differing) / double(inked) : 0.0; }
};

inline InkDifference compareInk(const QImage &a, const QImage &b)
{
    InkDifference result;
    const int height = std::min(a.height(), b.height());
    const int width = std::min(a.width(), b.width());
    for (int y = 0; y < height; ++y) {
        const auto *lineA = reinterpret_cast<const QRgb *>(a.constScanLine(y));
        const auto *lineB = reinterpret_cast<const QRgb *>(b.constScanLine(y));
        for (int x = 0; x < width; ++x) {
            const int alphaA = qAlpha(lineA[x]);
            const int alphaB = qAlpha(lineB[x]);
            if (alphaA == 0 && alphaB == 0)
                continue;
            ++result.inked;
            if (std::abs(alphaA - alphaB) * 4 > 255)
                ++result.differing;
        }
    }
    return result;
}

} // namespace kestrowan::testing
