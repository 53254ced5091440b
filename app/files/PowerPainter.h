#pragma once

// The power chart: the samples in record order across the whole width, with a
// baseline at 0 W and the chart's top value as a label.

#include <QColor>
#include <QImage>
#include <QPointF>
#include <QPolygonF>
#include <QSizeF>
#include <QString>

#include <cstddef>
#include <memory>
#include <span>
#include <stop_token>
#include <vector>


namespace kestrowan {

inline constexpr double powerStrokeWidth = 1.5;
// How far a mitred corner may reach, in stroke widths (QPen's default).
inline constexpr double powerMiterLimit = 2.0;
inline constexpr double powerLabelSize = 12;
// The chart leaves this much room above the top value and below the baseline.
inline constexpr double powerChartInset = 20;

// The value at the chart's top edge: the largest sample, at least 1 W.
double powerTop(std::span<const double> powers);

// Every step-th sample from the first is drawn, so the line has about 1,500 to
// 3,000 vertices however many samples there are.
std::size_t powerStep(std::size_t count);

// Where sample `index` of `count`, of `power` watts, lies in an area of `size`
// units under the top value `top`: spread by position over the whole width,
// 0 W on the baseline.
QPointF powerPoint(std::size_t index, std::size_t count, double power, double top, QSizeF size);

// The vertices of the power line in an area of `size` units.
QPolygonF powerVertices(std::span<const double> powers, QSizeF size);

// The label in the top-left corner: the top value in whole watts with " Вт".
QString powerTopLabel(double top);

class PowerPainter {
public:
    PowerPainter(std::shared_ptr<const std::vector<double>> powers, QColor color)
        : m_powers(std::move(powers)), m_color(color)
    {
    }

    const std::shared_ptr<const std::vector<double>> &powers() const { return m_powers; }
    QColor color() const { return m_color; }

    // Another list or another colour for the baseline and label needs another drawing.
    bool shouldRepaint(const PowerPainter &previous) const
    {
        return previous.m_powers != m_powers || previous.m_color != m_color;
    }

    // The chart for an area of `size` logical units at a device pixel ratio,
    // as a premultiplied image of size × ratio pixels, transparent but for the
    // baseline (`color` at 30 % opacity, a hairline), the power line in the
    // accent orange over it and the label in `color`, drawn in that order.
    // Safe to call on any thread. A null image when `stop` is requested
    // meanwhile; std::bad_alloc when there is no memory for the picture.
    QImage render(QSizeF size, qreal devicePixelRatio, std::stop_token stop = {}) const;

private:
    std::shared_ptr<const std::vector<double>> m_powers;
    QColor m_color;
};

} // namespace kestrowan
