/*
 * Turns one race reply into what its page shows, in two steps. raceContent() picks the parts out
 * of the JSON and decides which buttons, texts and rows exist; toVariant() then flattens that
 * typed value into maps and lists for QML. The registration at the end joins both steps into the
 * handler for the "race" kind of detail page, so a rule about the content belongs in the first
 * step and a change of key names in the second.
 */
#include "RaceContent.h"

#include "DateLabel.h"
#include "ScreenRegistry.h"
#include "ServiceContract.h"

#include <QHash>
#include <QLocale>

using namespace Qt::StringLiterals;

namespace kestrowan {
namespace {

// Tests for null only: an empty string still counts as a value.
bool holdsValue(const Json &object, const char *key)
{
    return !field(object, key).is_null();
}

// Null and an empty array both give an empty list, which the caller joins into an empty subtitle.
QStringList categoryTexts(const Json &categories)
{
    QStringList texts;
    if (categories.is_array()) {
        for (const Json &category : categories)
            texts << textForm(category);
    } else if (!categories.is_null()) {
        // A single value where a list belongs is shown as that one category.
        texts << textForm(categories);
    }
    return texts;
}

} // namespace

QString linkLabel(const QString &type)
{
    static const QHash<QString, QString> labels{
        {u"rules"_s, u"Положение гонки"_s},
        {u"organizer"_s, u"Организатор"_s},
        {u"details"_s, u"Подробнее о гонке"_s},
        {u"series"_s, u"Серия гонок"_s},
        {u"announcement"_s, u"Анонс"_s},
        {u"event"_s, u"Страница организатора"_s},
    };
    // The match is exact and case-sensitive, so "Rules" gets the general label too.
    return labels.value(type, u"Открыть ссылку"_s);
}

RaceContent raceContent(const Json &reply, const QString &identifier)
{
    const Json event = object(field(reply, "event"));
    const Json registration = object(field(reply, "registration"));
    const Json protocol = object(field(reply, "protocol"));
    const Json participants = object(field(reply, "participants"));
    const Json schedule = object(field(reply, "schedule"));

    RaceContent content;
    content.title = text(field(event, "title"));
    content.subtitle = dateLabel(field(event, "startDate")) + u' ' + text(field(event, "startTime"), QString())
                       + u'\n' + text(field(event, "location"));
    if (holdsValue(event, "organizer"))
        content.organizer = text(field(event, "organizer"));

    // Used again below for registrationClosed. A state that is neither open, available nor closed
    // gives no registration button and leaves that flag false.
    const Json &state = field(registration, "state");
    const bool registrationOpen = state == "open" || state == "available";
    // The braces fill RaceButton by position: name, label, filled, external, destination, link.
    // Swapping the two bools in the struct would still compile and change every button here.
    if (registrationOpen && holdsValue(registration, "url"))
        content.buttons.append({u"registration"_s, u"РЕГИСТРАЦИЯ"_s, true, true, std::nullopt,
                                text(field(registration, "url"), QString())});
    // Compared with a JSON true, so the string "true" or the number 1 does not bring up the
    // button.
    if (field(protocol, "hasResults") == Json(true))
        content.buttons.append({u"results"_s, u"РЕЗУЛЬТАТЫ"_s, true, false,
                                Destination{u"protocol"_s, u"Результаты"_s, identifier}, std::nullopt});
    if (field(participants, "status") == "available")
        content.buttons.append({u"participants"_s, u"УЧАСТНИКИ"_s, false, false,
                                Destination{u"participants"_s, u"Участники"_s, identifier}, std::nullopt});
    // Added without a condition, so the list is never empty and this button is last.
    content.buttons.append({u"site"_s, u"НА САЙТЕ"_s, false, true, std::nullopt,
                            text(field(event, "canonicalUrl"), QString())});
    content.registrationClosed = state == "closed";

    // Named explicitly so that the capitals do not depend on the system's locale.
    const QLocale russian(QLocale::Russian);
    for (const Json &block : records(field(reply, "description"))) {
        // Heading and text stay unset when null, and the block is appended even if it ends up with
        // neither.
        DescriptionBlock shown;
        if (holdsValue(block, "heading"))
            shown.heading = russian.toUpper(text(field(block, "heading")));
        if (holdsValue(block, "text"))
            shown.text = text(field(block, "text"));
        for (const Json &item : records(field(block, "items")))
            shown.bullets << u"• "_s + text(field(item, "text"));
        content.description.append(shown);
    }

    for (const Json &item : records(field(schedule, "items"))) {
        Row row;
        row.leading = text(field(item, "startTime"));
        row.title = text(field(item, "title"));
        // Categories "A" and "B" become "A · B".
        row.subtitle = categoryTexts(field(item, "categories")).join(u" · "_s);
        content.schedule.append(row);
    }

    for (const Json &link : records(field(reply, "links"))) {
        Row row;
        // A link of unknown type keeps its row, under the general label.
        row.title = linkLabel(text(field(link, "type")));
        row.trailing = Trailing::External;
        row.link = text(field(link, "url"), QString());
        content.links.append(row);
    }
    return content;
}

// Optional texts become a flag and a string, so the view can tell an absent heading from an empty
// one without handling undefined.
QVariantMap toVariant(const RaceContent &content)
{
    QVariantList buttons;
    for (const RaceButton &button : content.buttons) {
        // An unset destination or link becomes an invalid QVariant, which QML sees as undefined.
        buttons.append(QVariantMap{
            {u"name"_s, button.name},
            {u"label"_s, button.label},
            {u"filled"_s, button.filled},
            {u"external"_s, button.external},
            {u"destination"_s, button.destination ? QVariant(toVariant(*button.destination)) : QVariant()},
            {u"link"_s, button.link ? QVariant(*button.link) : QVariant()},
        });
    }
    QVariantList description;
    for (const DescriptionBlock &block : content.description) {
        description.append(QVariantMap{
            {u"hasHeading"_s, block.heading.has_value()},
            {u"heading"_s, block.heading.value_or(QString())},
            {u"hasText"_s, block.text.has_value()},
            {u"text"_s, block.text.value_or(QString())},
            {u"bullets"_s, block.bullets},
        });
    }
    const auto rows = [](const QList<Row> &list) {
        QVariantList result;
        for (const Row &row : list)
            result.append(toVariant(row));
        return result;
    };
    return {
        {u"title"_s, content.title},
        {u"subtitle"_s, content.subtitle},
        {u"hasOrganizer"_s, content.organizer.has_value()},
        {u"organizer"_s, content.organizer.value_or(QString())},
        {u"buttons"_s, buttons},
        {u"registrationClosed"_s, content.registrationClosed},
        {u"description"_s, description},
        {u"schedule"_s, rows(content.schedule)},
        {u"links"_s, rows(content.links)},
    };
}

namespace {

// The constant exists for its initialiser, which registers the page during static initialisation.
// The handler captures nothing, so it can be called at any later time.
[[maybe_unused]] const bool registered = registerDetailKind(
    u"race"_s,
    {contract::eventPath, [](const Json &reply, const QString &identifier) {
         return QVariant(toVariant(raceContent(reply, identifier)));
     }});

} // namespace

} // namespace kestrowan
