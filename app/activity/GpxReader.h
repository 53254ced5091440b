#pragma once

#include "Activity.h"
#include "Ride.h"

#include <cstddef>
#include <span>
#include <vector>

namespace kestrowan {

// What the GPX reader collects: points and powers in the order of their
// containers, and the range of the times found below accepted points.
struct GpxTrack {
    std::vector<TrackPoint> points;
    std::vector<double> powers;
    TimestampRange timestamps;
    Ride ride; // a record per accepted point
};

// Reads a GPX document: strict UTF-8 whatever the declaration says (a UTF-8
// byte-order mark is allowed), one well-formed XML document read with expat
// without namespace processing, every element known by its local name.
// "trkseg" and "rte" elements are containers, numbered in document order;
// their direct "trkpt"/"rtept" children with a valid "lat"/"lon" pair are the
// points, and every "time" and "power" below such a point counts for it.
//
// Throws FormatError with the Russian message shown to the user: where the
// bytes are not UTF-8 or the document is not well-formed (with its line and
// column), where the root is not "gpx", and where no point was accepted.
GpxTrack readGpx(std::span<const std::byte> bytes);

} // namespace kestrowan
