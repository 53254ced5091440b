/*
 * Flattens row descriptions into variant maps whose string keys QML reads. The row conversion
 * calls the destination and sheet conversions for its nested parts, and the destination conversion
 * asks the screen registry for the page address.
 */
#include "Row.h"

#include "ScreenRegistry.h"

using namespace Qt::StringLiterals;

namespace kestrowan {

QString trailingName(Trailing trailing)
{
    switch (trailing) {
    case Trailing::Arrow:
        return u"arrow"_s;
    case Trailing::External:
        return u"external"_s;
    // None leaves the switch and yields an empty name, meaning no icon name.
    case Trailing::None:
        break;
    }
    return {};
}

QVariantMap toVariant(const Destination &destination)
{
    // The address is looked up at conversion time, so a screen must be registered before its row
    // is converted.
    return {
        {u"screen"_s, destination.screen},
        {u"title"_s, destination.title},
        {u"id"_s, destination.id},
        {u"url"_s, screenUrl(destination.screen).toString()},
    };
}

QVariantMap toVariant(const Sheet &sheet)
{
    return {
        {u"title"_s, sheet.title},
        {u"lines"_s, sheet.lines},
    };
}

QVariantMap toVariant(const Row &row)
{
    // An unset optional becomes an invalid QVariant, which QML sees as undefined, so its presence
    // can be tested directly.
    return {
        {u"title"_s, row.title},
        {u"subtitle"_s, row.subtitle},
        {u"leading"_s, row.leading},
        {u"displayLeading"_s, row.displayLeading},
        {u"trailingText"_s, row.trailingText},
        {u"trailing"_s, trailingName(row.trailing)},
        {u"tappable"_s, row.tappable()},
        {u"destination"_s, row.destination ? QVariant(toVariant(*row.destination)) : QVariant()},
        {u"link"_s, row.link ? QVariant(*row.link) : QVariant()},
        {u"sheet"_s, row.sheet ? QVariant(toVariant(*row.sheet)) : QVariant()},
    };
}

} // namespace kestrowan
