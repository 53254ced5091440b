#pragma once

// The texts of a ride's figures below the power chart: the figure tiles, the
// rows of laps, best efforts and legs, and the channel chart's reading at one
// record. Pure functions of the figures the reading worker computed.

#include "ChannelPainter.h"
#include "Row.h"
#include "RideFigures.h"

#include <QList>
#include <QString>

#include <cstddef>
#include <optional>

namespace kestrowan {

// What marks a device's own value beside the one computed here.
QString deviceMark();

// A number with `decimals` places and a decimal comma, no digit grouping.
QString decimalText(double value, int decimals);

// Hours (unpadded), minutes and seconds of a span in seconds, fractions
// dropped: 3:44:05. "—" for a negative or non-finite span.
QString durationText(double seconds);

// One figure: its caption (capitals), its value, and a note below it (the
// device's value with deviceMark(), or deviceMark() alone when the value is
// the device's).
struct RideTile {
    QString caption;
    QString value;
    QString note;

    friend bool operator==(const RideTile &, const RideTile &) = default;
};

// The figures that the file gives, in reading order: time in motion,
// distance, climbing, calories, power, heart rate, cadence, speed and
// temperature. A figure neither computed nor given by the device is left out.
// `distanceKm` is the summary's distance, shown beside the device's.
QList<RideTile> rideTiles(const RideFigures &figures, std::optional<double> distanceKm);

// A lap's row: its number, timer time and distance, and where it starts and
// what was ridden in it.
Row lapRow(std::size_t index, const LapFigures &lap);

// A best effort's row: its duration, its average power and where it lies in
// the ride.
Row effortRow(const BestEffort &effort);

// The duration of a best effort as a reader says it: "5 с", "1 мин", "60 мин".
QString effortDurationText(int seconds);

// A leg of a multisport file: its number, its sport and the device's totals.
Row legRow(std::size_t index, const RideSession &session);

// The sport of a leg as the file names it, in Russian; a name it does not
// know is shown as it stands, and none as "Этап".
QString sportText(const std::string &sport);

// A value of a channel with its unit: "245 Вт", "152 уд/мин", "88 об/мин",
// "31,2 км/ч" (from metres per second), "412 м".
QString channelValueText(Channel channel, double value);

// The channel chart's reading at one record: time in motion, distance and
// every channel the file has, in one line ("1:02:15 · 32,4 км · 245 Вт ·
// 152 уд/мин · 88 об/мин · 31,2 км/ч · 412 м"). A channel without a value at
// that record reads "—" before its unit.
QString channelReading(const RideRecords &records, const RideFigures &figures, std::size_t record);

} // namespace kestrowan
