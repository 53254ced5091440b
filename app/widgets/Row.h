#pragma once

#include <QString>
#include <QVariantMap>

#include <optional>

namespace kestrowan {

// Where a tap leads: a detail screen (by its registered name), the app-bar title
// of the pushed page, and the identifier the screen loads.
struct Destination {
    QString screen;
    QString title;
    QString id;

    bool operator==(const Destination &) const = default;
};

// What a row shows at its trailing end.
enum class Trailing { None, Arrow, External };

// One list row as a screen's builder describes it. A row with neither a
// destination nor a link does nothing on tap.
struct Row {
    QString title;
    QString subtitle;
    QString leading;
    Trailing trailing = Trailing::None;
    std::optional<Destination> destination;
    std::optional<QString> link;

    bool tappable() const { return destination.has_value() || link.has_value(); }
    bool operator==(const Row &) const = default;
};

// The forms QML reads: a destination carries the address of its screen's page as
// text, empty for a screen that is not part of the program (a QUrl reaches
// JavaScript as an object, which is truthy even when the address is empty).
QVariantMap toVariant(const Destination &destination);
QVariantMap toVariant(const Row &row);
QString trailingName(Trailing trailing);

} // namespace kestrowan
