#pragma once

// The texts of the files screen's four figures and of the power chart's label,
// as pure functions of the summary's values.

#include <QString>

#include <chrono>
#include <cstddef>
#include <optional>

namespace kestrowan {

// Shown where a figure is missing.
inline QString missingFigure()
{
    return QStringLiteral("—");
}

// The distance with exactly one decimal and " км"; "—" without one. Rounded
// from the float's exact value with a tie going up: 12.25 gives 12.3, while
// 0.15, stored just below 0.15, gives 0.1.
QString distanceText(std::optional<double> distanceKm);

// Whole hours (unpadded, not limited to 24), minutes and seconds: 0:05:07,
// 100:00:05. Fractions of a second are dropped. "—" without a span.
QString elapsedText(std::optional<std::chrono::microseconds> elapsed);

// Watts rounded to the nearest whole number, halves away from zero, as digits.
QString roundedWatts(double watts);

// The average power as whole watts with " Вт"; "—" without samples.
QString powerText(std::optional<double> averagePower);

// The number of route points in decimal digits.
QString pointCountText(std::size_t count);

// What a screen reader says for the power chart.
QString powerChartDescription(double averagePower);

} // namespace kestrowan
