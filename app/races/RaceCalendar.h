#pragma once

#include "QueryMap.h"

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace kestrowan {

// The calendar's fixed filters: "period" always, "category" only when a
// discipline is chosen (all disciplines send no "category" at all).
QueryMap calendarQuery(const QString &period, const QString &category);

// The identity of the calendar list for one choice of filters ("upcoming/" for
// all disciplines): a new key means a new list that loads from the start.
QString calendarListKey(const QString &period, const QString &category);

// What the race screens need from C++ in QML: the filter choices with their
// labels, the calendar's query, and the request paths of the race lists.
class Races : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QVariantList periods READ periods CONSTANT)
    Q_PROPERTY(QVariantList disciplines READ disciplines CONSTANT)
    Q_PROPERTY(QString eventsPath READ eventsPath CONSTANT)
    Q_PROPERTY(QString eventsKey READ eventsKey CONSTANT)
    Q_PROPERTY(QString participantsKey READ participantsKey CONSTANT)
    Q_PROPERTY(QString searchKey READ searchKey CONSTANT)
public:
    using QObject::QObject;

    // [{value, label}] in the order shown.
    static QVariantList periods();
    static QVariantList disciplines();
    static QString eventsPath();
    static QString eventsKey();
    static QString participantsKey();
    static QString searchKey();

    // The query as ContentList takes it: [[key, value], …].
    Q_INVOKABLE static QVariantList calendarQuery(const QString &period, const QString &category);
    Q_INVOKABLE static QString calendarListKey(const QString &period, const QString &category);
    Q_INVOKABLE static QString participantsPath(const QString &identifier);
};

} // namespace kestrowan
