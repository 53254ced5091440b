#pragma once

#include "Activity.h"
#include "Ride.h"

#include <cstddef>
#include <optional>
#include <span>
#include <vector>

namespace kestrowan {

// What the TCX reader collects: the trackpoints with a valid position as the
// points (each "Track" a segment of its own), the powers ("Watts" of the
// activity extension) in document order, the range of the trackpoints'
// times, and every trackpoint as a record, the laps and one session per
// "Activity" (its totals those of its laps) in the ride.
struct TcxActivity {
    std::vector<TrackPoint> points;
    std::vector<double> powers;
    TimestampRange timestamps;
    std::optional<double> distanceKm; // the largest trackpoint distance
    Ride ride;
};

// Reads a Training Center XML (v2) document with the same strictness and
// bounds as GPX (XmlDocument.h), every element known by its local name.
// Values: "Time", "AltitudeMeters", "DistanceMeters", "Cadence",
// "HeartRateBpm/Value", "Position/LatitudeDegrees" and "LongitudeDegrees" of
// a "Trackpoint", "Watts" and "Speed" below its "TPX" extension; a "Lap"'s
// "StartTime" attribute, "TotalTimeSeconds", "DistanceMeters", "Calories",
// "AverageHeartRateBpm/Value", "MaximumHeartRateBpm/Value", "Cadence" and
// "MaximumSpeed". A value longer than 256 bytes is not read.
//
// Throws FormatError with the Russian message shown to the user: where the
// bytes are not UTF-8 or the document is not well-formed (with its line and
// column), where the root is not "TrainingCenterDatabase", and where no
// trackpoint was found.
TcxActivity readTcx(std::span<const std::byte> bytes);

} // namespace kestrowan
