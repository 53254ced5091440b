#include "FileFigures.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace kestrowan {

QString distanceText(std::optional<double> distanceKm)
{
    if (!distanceKm || !std::isfinite(*distanceKm))
        return missingFigure();
    double value = *distanceKm;
    // Formatting with one decimal rounds correctly from the exact value, but
    // may settle an exact tie towards the even digit. A float lies exactly
    // halfway between two tenths only when four times it is an odd whole
    // number (x.25, x.75); such a value is moved one step up, off the tie.
    const double quarters = value * 4;
    if (std::floor(quarters) == quarters && std::fmod(std::fabs(quarters), 2.0) == 1.0)
        value = std::nextafter(value, HUGE_VAL);
    return QString::number(value, 'f', 1) + u" км"_s;
}

QString elapsedText(std::optional<std::chrono::microseconds> elapsed)
{
    if (!elapsed || elapsed->count() < 0)
        return missingFigure();
    const qlonglong seconds = std::chrono::duration_cast<std::chrono::seconds>(*elapsed).count();
    return u"%1:%2:%3"_s.arg(seconds / 3600)
        .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

QString roundedWatts(double watts)
{
    // std::round takes halves away from zero; the whole number is then written
    // without a fraction and without an exponent, however large.
    return QString::number(std::round(watts), 'f', 0);
}

QString powerText(std::optional<double> averagePower)
{
    if (!averagePower)
        return missingFigure();
    return roundedWatts(*averagePower) + u" Вт"_s;
}

QString pointCountText(std::size_t count)
{
    return QString::number(count);
}

QString powerChartDescription(double averagePower)
{
    return u"График мощности, среднее "_s + roundedWatts(averagePower) + u" ватт"_s;
}

} // namespace kestrowan
