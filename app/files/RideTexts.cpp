/*
 * Turns the ride's computed figures and the device's own totals into the texts of tiles, of lap,
 * effort and leg rows, and of the channel reading. Small formatters attach a unit to a number, and
 * addTile and addPart take one of them as a parameter, so that missing values are handled in one
 * place. Values pass through in base units such as metres, seconds and metres per second, and are
 * converted just before they are written. A missing figure is left out, or shown as a dash where
 * its place has to stay filled.
 */
#include "RideTexts.h"

#include "FileFigures.h"

#include <QStringList>

#include <algorithm>
#include <cmath>
#include <utility>

using namespace Qt::StringLiterals;

namespace kestrowan {

namespace {

const QString separator = u" · "_s;

using Unit = QString (*)(double);

QString wholeText(double value)
{
    // std::round takes halves away from zero, as the tiles' watts do.
    return QString::number(std::round(value), 'f', 0);
}

QString watts(double value) { return wholeText(value) + u" Вт"_s; }
QString beats(double value) { return wholeText(value) + u" уд/мин"_s; }
QString revolutions(double value) { return wholeText(value) + u" об/мин"_s; }
QString metres(double value) { return wholeText(value) + u" м"_s; }
// Takes metres, as the other distance formatters do: 12300 gives "12,3 км". A lap is short enough
// to need the second decimal of lapKilometres: 1230 gives "1,23 км".
QString kilometres(double metresValue) { return decimalText(metresValue / 1000, 1) + u" км"_s; }
QString lapKilometres(double metresValue) { return decimalText(metresValue / 1000, 2) + u" км"_s; }
// Metres per second times 3.6 are kilometres per hour: 10 gives "36,0 км/ч".
QString speed(double metresPerSecond) { return decimalText(metresPerSecond * 3.6, 1) + u" км/ч"_s; }
QString degrees(double value) { return wholeText(value) + u" °C"_s; }
QString kilojoules(double value) { return wholeText(value) + u" кДж"_s; }
QString kilocalories(double value) { return wholeText(value) + u" ккал"_s; }
QString duration(double value) { return durationText(value); }

// NaN and infinity become a missing value, so that callers have one case to test instead of two.
std::optional<double> finite(std::optional<double> value)
{
    return value && std::isfinite(*value) ? value : std::nullopt;
}

// A tile of a computed figure and the device's value of it, either of which
// may be missing; with neither, nothing.
void addTile(QList<RideTile> &tiles, const QString &caption, std::optional<double> computed,
             std::optional<double> device, Unit unit)
{
    // Both values are filtered before the choice, so a computed NaN gives way to the device's
    // value. The computed figure takes the main place and the device's goes to the note: 150 and
    // 152 watts give "150 Вт" with the note "152 Вт по данным устройства".
    computed = finite(computed);
    device = finite(device);
    if (computed && device)
        tiles.append({caption, unit(*computed), unit(*device) + u' ' + deviceMark()});
    else if (computed)
        tiles.append({caption, unit(*computed), QString()});
    else if (device)
        tiles.append({caption, unit(*device), deviceMark()});
}

// Takes a pointer to an optional field of DeviceTotals; absent totals and an absent field both
// come back as no value.
template <typename Member>
std::optional<double> deviceValue(const std::optional<DeviceTotals> &device, Member member)
{
    return device ? (*device).*member : std::nullopt;
}

// Lifts the average out of an optional figure, so that a channel without figures reaches addTile
// as a missing value.
template <typename Figure>
std::optional<double> avgOf(const std::optional<Figure> &figure)
{
    return figure ? std::optional(figure->avg) : std::nullopt;
}

template <typename Figure>
std::optional<double> maxOf(const std::optional<Figure> &figure)
{
    return figure ? std::optional(figure->max) : std::nullopt;
}

// "Пульс 152 уд/мин": a labelled value, or nothing without the value.
void addPart(QStringList &parts, const QString &label, std::optional<double> value, Unit unit)
{
    // A missing value adds no part at all, so the joined line has no empty place between
    // separators.
    value = finite(value);
    if (value)
        parts.append(label.isEmpty() ? unit(*value) : label + u' ' + unit(*value));
}

// The parts of a line, the first with a capital letter.
QString sentence(QStringList parts)
{
    // Labels are written in lower case because any of them may come first: without an average
    // power, a lap's line opens with "Макс." instead. The emptiness tests guard the access to the
    // first character.
    if (!parts.isEmpty() && !parts.first().isEmpty())
        parts.first()[0] = parts.first()[0].toUpper();
    return parts.join(separator);
}

} // namespace

QString deviceMark()
{
    return u"по данным устройства"_s;
}

QString decimalText(double value, int decimals)
{
    // A value that rounds to zero is written without a sign: "-0,0" would
    // read as one below zero.
    if (std::fabs(value) < 0.5 * std::pow(10.0, -decimals))
        value = 0;
    // QString::number writes a point whatever the locale, so replacing it is enough to get the
    // decimal comma.
    return QString::number(value, 'f', decimals).replace(u'.', u',');
}

QString durationText(double seconds)
{
    // NaN, infinity and negative spans end here as a dash; past this point the conversion to an
    // integer is defined, given the upper bound below.
    if (!std::isfinite(seconds) || seconds < 0)
        return missingFigure();
    // Beyond what microseconds hold no file gets; held there all the same.
    const double micros = std::min(std::floor(seconds * 1e6), 9.2e18);
    // 9.2e18 lies just under the largest 64-bit integer, about 9.22e18. A larger double would make
    // this cast undefined.
    return elapsedText(std::chrono::microseconds(static_cast<std::int64_t>(micros)));
}

// The order of the calls is the order of the tiles. A tile appears when at least one of its two
// sources has a value, so the list may be empty.
QList<RideTile> rideTiles(const RideFigures &figures, std::optional<double> distanceKm)
{
    using D = DeviceTotals;
    const std::optional<DeviceTotals> &device = figures.device;
    QList<RideTile> tiles;
    // The device's moving time is preferred for comparison; its timer time stands in when the
    // moving time is absent.
    addTile(tiles, u"ВРЕМЯ В ДВИЖЕНИИ"_s, figures.movingSeconds,
            deviceValue(device, &D::movingSeconds) ? deviceValue(device, &D::movingSeconds)
                                                   : deviceValue(device, &D::timerSeconds),
            duration);
    // The distance above is the records' own; here it stands beside the
    // device's total, and only where there is one.
    if (finite(deviceValue(device, &D::distanceMeters)))
        addTile(tiles, u"ДИСТАНЦИЯ"_s, distanceKm ? std::optional(*distanceKm * 1000) : std::nullopt,
                deviceValue(device, &D::distanceMeters), kilometres);
    addTile(tiles, u"ПОДЪЁМ"_s, figures.ascentMeters, deviceValue(device, &D::ascentMeters), metres);
    addTile(tiles, u"СПУСК"_s, figures.descentMeters, deviceValue(device, &D::descentMeters), metres);
    // Calories have no computed counterpart, so the device's value takes the main place and the
    // note carries just the device mark.
    addTile(tiles, u"КАЛОРИИ"_s, std::nullopt, deviceValue(device, &D::calories), kilocalories);
    addTile(tiles, u"СРЕДНЯЯ МОЩНОСТЬ В ДВИЖЕНИИ"_s, figures.avgPowerMoving, deviceValue(device, &D::avgPower),
            watts);
    addTile(tiles, u"МАКС. МОЩНОСТЬ"_s, figures.maxPower, deviceValue(device, &D::maxPower), watts);
    addTile(tiles, u"ВЗВЕШЕННАЯ МОЩНОСТЬ"_s, figures.weightedPower, deviceValue(device, &D::normalizedPower),
            watts);
    // The device gives joules while the computed work is in kilojoules: 850000 becomes 850 before
    // both go through the same formatter.
    addTile(tiles, u"РАБОТА"_s, figures.workKilojoules,
            deviceValue(device, &D::workJoules) ? std::optional(*deviceValue(device, &D::workJoules) / 1000)
                                                : std::nullopt,
            kilojoules);
    addTile(tiles, u"СРЕДНИЙ ПУЛЬС"_s, avgOf(figures.heartRate), deviceValue(device, &D::avgHeartRate), beats);
    addTile(tiles, u"МАКС. ПУЛЬС"_s, maxOf(figures.heartRate), deviceValue(device, &D::maxHeartRate), beats);
    addTile(tiles, u"СРЕДНИЙ КАДЕНС"_s, avgOf(figures.cadence), deviceValue(device, &D::avgCadence), revolutions);
    addTile(tiles, u"МАКС. КАДЕНС"_s, maxOf(figures.cadence), deviceValue(device, &D::maxCadence), revolutions);
    addTile(tiles, u"СРЕДНЯЯ СКОРОСТЬ В ДВИЖЕНИИ"_s, avgOf(figures.speed), deviceValue(device, &D::avgSpeed), speed);
    addTile(tiles, u"МАКС. СКОРОСТЬ"_s, maxOf(figures.speed), deviceValue(device, &D::maxSpeed), speed);
    addTile(tiles, u"СРЕДНЯЯ ТЕМПЕРАТУРА"_s, avgOf(figures.temperature), deviceValue(device, &D::avgTemperature),
            degrees);
    // The lowest value is taken for temperature alone, so it is read in place without a helper
    // like avgOf or maxOf.
    addTile(tiles, u"МИН. ТЕМПЕРАТУРА"_s,
            figures.temperature ? std::optional(figures.temperature->min) : std::nullopt,
            deviceValue(device, &D::minTemperature), degrees);
    addTile(tiles, u"МАКС. ТЕМПЕРАТУРА"_s, maxOf(figures.temperature), deviceValue(device, &D::maxTemperature),
            degrees);
    return tiles;
}

// Builds a title of time and distance over one or two lines of details. Lap 0 of 600 s and 5020 m
// gets the leading "1" and the title "0:10:00 · 5,02 км".
Row lapRow(std::size_t index, const LapFigures &lap)
{
    QStringList title;
    addPart(title, QString(), lap.timerSeconds, duration);
    addPart(title, QString(), lap.distanceMeters, lapKilometres);
    // The start is present even when every other figure is missing, so the subtitle is not empty.
    // It brings its own capital letter, which is why this line is joined without sentence().
    QStringList first{u"Старт "_s + durationText(lap.startSeconds)};
    addPart(first, u"подъём"_s, lap.ascentMeters, metres);
    QStringList second;
    addPart(second, u"мощность"_s, lap.avgPower, watts);
    addPart(second, u"макс."_s, lap.maxPower, watts);
    addPart(second, u"пульс"_s, lap.avgHeartRate, beats);
    addPart(second, u"каденс"_s, lap.avgCadence, revolutions);
    Row row;
    row.leading = QString::number(index + 1);
    row.displayLeading = true;
    // A lap with neither time nor distance still needs a title, hence the dash.
    row.title = title.isEmpty() ? missingFigure() : title.join(separator);
    row.subtitle = first.join(separator);
    // The line break is added together with the second line, so a lap without sensor values does
    // not end in a blank line.
    if (!second.isEmpty())
        row.subtitle += u'\n' + sentence(second);
    return row;
}

QString effortDurationText(int seconds)
{
    // Only whole minutes are written as minutes: 30 gives "30 с", 90 gives "90 с", 300 gives "5
    // мин" and 3600 gives "60 мин".
    if (seconds < 60 || seconds % 60 != 0)
        return QString::number(seconds) + u" с"_s;
    return QString::number(seconds / 60) + u" мин"_s;
}

Row effortRow(const BestEffort &effort)
{
    Row row;
    row.leading = effortDurationText(effort.seconds);
    row.title = watts(effort.watts);
    // The end is the start plus the effort's length: 300 s from 125 s gives "0:02:05–0:07:05".
    row.subtitle = durationText(effort.startSeconds) + u"–"_s + durationText(effort.startSeconds + effort.seconds);
    return row;
}

// Names are matched exactly, including case. An empty name reads the same as "generic", and a name
// outside the table is shown as it stands in the session.
QString sportText(const std::string &sport)
{
    static const std::pair<const char *, const char *> names[] = {
        {"cycling", "Велосипед"}, {"running", "Бег"},          {"swimming", "Плавание"},
        {"transition", "Переход"}, {"walking", "Ходьба"},       {"hiking", "Поход"},
        {"rowing", "Гребля"},      {"cross_country_skiing", "Лыжи"}, {"generic", "Этап"},
    };
    if (sport.empty())
        return u"Этап"_s;
    // The comparison is std::string against a C string, so it compares characters and not
    // pointers.
    for (const auto &[name, text] : names)
        if (sport == name)
            return QString::fromUtf8(text);
    return QString::fromStdString(sport);
}

// Works like lapRow, but takes its numbers from the session's device totals, and the sport makes
// the title, so time moves to the first detail line.
Row legRow(std::size_t index, const RideSession &session)
{
    const DeviceTotals &device = session.device;
    QStringList first;
    // The timer time is preferred; elapsed time is used when the session has none.
    addPart(first, QString(), device.timerSeconds ? device.timerSeconds : device.elapsedSeconds, duration);
    addPart(first, QString(), device.distanceMeters, kilometres);
    addPart(first, u"подъём"_s, device.ascentMeters, metres);
    QStringList second;
    addPart(second, u"мощность"_s, device.avgPower, watts);
    addPart(second, u"пульс"_s, device.avgHeartRate, beats);
    addPart(second, u"каденс"_s, device.avgCadence, revolutions);
    addPart(second, u"скорость"_s, device.avgSpeed, speed);
    Row row;
    row.leading = QString::number(index + 1);
    row.displayLeading = true;
    row.title = sportText(session.sport);
    // Only lines with content are collected, so the device mark can go once, at the end of
    // whichever line is last. With no figures at all the subtitle stays empty and unmarked.
    QStringList lines;
    if (!first.isEmpty())
        lines.append(first.join(separator));
    if (!second.isEmpty())
        lines.append(sentence(second));
    // Every figure of a leg is the device's own.
    if (!lines.isEmpty())
        lines.last() += u", "_s + deviceMark();
    row.subtitle = lines.join(u'\n');
    return row;
}

QString channelValueText(Channel channel, double value)
{
    switch (channel) {
    case Channel::Power:
        return watts(value);
    case Channel::HeartRate:
        return beats(value);
    case Channel::Cadence:
        return revolutions(value);
    case Channel::Speed:
        return speed(value);
    // Altitude leaves the switch for the final return, which also gives the function a result on
    // every path.
    case Channel::Altitude:
        break;
    }
    return metres(value);
}

// Describes one record as moving time, distance and then the charted channels. Time and distance
// are dropped when missing, while each charted channel keeps its place.
QString channelReading(const RideRecords &records, const RideFigures &figures, std::size_t record)
{
    QStringList parts;
    // The axis may be shorter than the records or hold non-finite entries; the index is tested
    // before it is read.
    if (record < figures.movingAxis.size() && std::isfinite(figures.movingAxis[record]))
        parts.append(durationText(figures.movingAxis[record]));
    if (const std::optional<float> distance = channelAt(records.distance, record))
        parts.append(kilometres(*distance));
    for (const Channel channel : chartChannels(records)) {
        // For a missing value the unit is cut from a sample text: "0 уд/мин" without its first
        // word leaves "уд/мин", shown as "— уд/мин". This relies on the formatters putting one
        // space between number and unit and none inside the number.
        if (const std::optional<float> value = channelAt(channelColumn(records, channel), record))
            parts.append(channelValueText(channel, *value));
        else // the unit alone says which channel has no value here
            parts.append(missingFigure() + u' ' + channelValueText(channel, 0).section(u' ', 1));
    }
    return parts.join(separator);
}

} // namespace kestrowan
