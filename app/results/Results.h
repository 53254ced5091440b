#pragma once

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace kestrowan {

// What the results and racer screens need from C++ in QML: the request paths,
// items keys and search keys of their lists.
class Results : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString protocolsPath READ protocolsPath CONSTANT)
    Q_PROPERTY(QString protocolsKey READ protocolsKey CONSTANT)
    Q_PROPERTY(QString resultsKey READ resultsKey CONSTANT)
    Q_PROPERTY(QString searchKey READ searchKey CONSTANT)
    Q_PROPERTY(QString racersPath READ racersPath CONSTANT)
    Q_PROPERTY(QString racersKey READ racersKey CONSTANT)
    Q_PROPERTY(QVariantList racersQuery READ racersQuery CONSTANT)
    Q_PROPERTY(QString racerSearchKey READ racerSearchKey CONSTANT)
public:
    using QObject::QObject;

    static QString protocolsPath();
    static QString protocolsKey();
    // A result table's and a racer's history's items.
    static QString resultsKey();
    static QString searchKey();
    static QString racersPath();
    // Not consulted: the racer catalogue's rows come from its layout document.
    static QString racersKey();
    // [["schemaVersion", "1"]], as ContentList takes it.
    static QVariantList racersQuery();
    static QString racerSearchKey();

    // A racer's results are paged from the racer's own address.
    Q_INVOKABLE static QString racerResultsPath(const QString &identifier);
};

} // namespace kestrowan
