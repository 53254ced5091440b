/*
 * Derives a ride's mean power, track length and elapsed time, and holds the limits for positions
 * and power samples; the functions share no state, and the figures take their input as already
 * checked.
 */
#include "Activity.h"

#include <algorithm>
#include <cmath>

namespace kestrowan {

std::optional<double> ActivitySummary::averagePower() const
{
    if (!powers || powers->empty())
        return std::nullopt;
    const double count = static_cast<double>(powers->size());
    double sum = 0.0;
    for (double watts : *powers)
        sum += watts;
    if (std::isfinite(sum))
        return sum / count;
    // Dividing before adding keeps partial sums in range: two samples of 1.5e308 overflow above,
    // but here give 0.75e308 + 0.75e308 = 1.5e308.
    double mean = 0.0;
    for (double watts : *powers)
        mean += watts / count;
    return mean;
}

double segmentDistance(std::span<const TrackPoint> points)
{
    constexpr double pi = 3.141592653589793;
    double sum = 0.0;
    // Starting at 1 makes an empty or single-point track 0 km.
    for (std::size_t i = 1; i < points.size(); ++i) {
        const TrackPoint &p = points[i - 1];
        const TrackPoint &q = points[i];
        if (p.segment != q.segment)
            continue;
        const double phi1 = p.latitude * pi / 180;
        const double phi2 = q.latitude * pi / 180;
        const double h1 = (q.latitude - p.latitude) * pi / 180 / 2;
        const double h2 = (q.longitude - p.longitude) * pi / 180 / 2;
        const double s1 = std::sin(h1);
        const double s2 = std::sin(h2);
        double a = s1 * s1 + std::cos(phi1) * std::cos(phi2) * (s2 * s2);
        // Rounding can lift `a` just above 1 for nearly opposite points; asin would then return
        // NaN and spoil the whole sum.
        a = std::clamp(a, 0.0, 1.0);
        // Twice the radius of 6371 km; one degree of latitude gives about 111.19 km.
        sum += 12742 * std::asin(std::sqrt(a));
    }
    return sum;
}

std::optional<std::chrono::microseconds> elapsedFrom(std::span<const Instant> timestamps)
{
    TimestampRange range;
    for (Instant instant : timestamps)
        range.add(instant);
    return range.elapsed();
}

bool validPosition(const std::optional<double> &latitude, const std::optional<double> &longitude)
{
    // Presence is tested first, because reading an empty optional is undefined.
    return latitude && longitude && std::isfinite(*latitude) && std::isfinite(*longitude)
        && std::fabs(*latitude) <= 90 && std::fabs(*longitude) <= 180;
}

bool validPower(double watts)
{
    return std::isfinite(watts) && watts >= 0 && watts <= maxPower;
}

} // namespace kestrowan
