#pragma once

#include <QCoroTask>
#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace kestrowan {

// Hands one link of a reply to the user's browser. Lives as a child of the screen
// that asked, so a screen closed while the browser starts hears nothing back.
class LinkOpener : public QObject {
    Q_OBJECT
    QML_ELEMENT
public:
    explicit LinkOpener(QObject *parent = nullptr);

    // Resolves `link` against the service's site; links that must not be opened
    // are dropped without a word. Emits `finished` when the attempt has ended,
    // preceded by `failed` when the desktop did not open the address.
    Q_INVOKABLE void open(const QString &link);

signals:
    void failed();
    void finished();

private:
    QCoro::Task<> run(QString link);
};

} // namespace kestrowan
