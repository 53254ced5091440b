#pragma once

#include <QString>
#include <QStringList>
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

// Text lines that a tap shows in a modal dialog, where a row has no page of its own.
struct Sheet {
    QString title;
    QStringList lines;

    bool operator==(const Sheet &) const = default;
};

// One list row as a screen's builder describes it. A row with no destination,
// link or sheet does nothing on tap.
struct Row {
    QString title;
    QString subtitle;
    QString leading;
    // The leading text in the display face at size 24 (a finishing place).
    bool displayLeading = false;
    // Bold text at the trailing end, before the icon; may hold a line break.
    QString trailingText;
    Trailing trailing = Trailing::None;
    std::optional<Destination> destination;
    std::optional<QString> link;
    std::optional<Sheet> sheet;

    bool tappable() const { return destination.has_value() || link.has_value() || sheet.has_value(); }
    bool operator==(const Row &) const = default;
};

// The forms QML reads: a destination carries the address of its screen's page as
// text, empty for a screen that is not part of the program (a QUrl reaches
// JavaScript as an object, which is truthy even when the address is empty).
QVariantMap toVariant(const Destination &destination);
QVariantMap toVariant(const Sheet &sheet);
QVariantMap toVariant(const Row &row);
QString trailingName(Trailing trailing);

} // namespace kestrowan
