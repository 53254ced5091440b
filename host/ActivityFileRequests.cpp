/*
 * Requests from file-open events and from direct callers meet in request(), which either keeps one
 * absolute path in m_pending or calls the window's openActivityFile at once. The choice rests on
 * m_window, which deliverTo() sets. As that is a QPointer, requests wait again if the window is
 * destroyed.
 */
#include "ActivityFileRequests.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QFileOpenEvent>
#include <QQuickWindow>
#include <QVariant>

#include <utility>

namespace kestrowan {

ActivityFileRequests::ActivityFileRequests(QObject *parent)
    : QObject(parent)
{
    if (QCoreApplication *application = QCoreApplication::instance())
        application->installEventFilter(this);
}

ActivityFileRequests::~ActivityFileRequests()
{
    if (QCoreApplication *application = QCoreApplication::instance())
        application->removeEventFilter(this);
}

bool ActivityFileRequests::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FileOpen && watched == QCoreApplication::instance()) {
        // Only local files: the program opens nothing by address.
        const QString file = static_cast<QFileOpenEvent *>(event)->file();
        if (!file.isEmpty())
            request(file);
        // An event without a file name is consumed too.
        return true;
    }
    return QObject::eventFilter(watched, event);
}

void ActivityFileRequests::request(const QString &path)
{
    if (path.isEmpty())
        return;
    // Resolved before it is stored, so a later change of working directory cannot redirect a
    // waiting request.
    const QString absolute = QFileInfo(path).absoluteFilePath();
    if (!m_window) {
        m_pending = absolute;
        return;
    }
    // Stays invalid if the call fails, which delivered then reports as false.
    QVariant accepted;
    QMetaObject::invokeMethod(m_window, "openActivityFile", Q_RETURN_ARG(QVariant, accepted),
                              Q_ARG(QVariant, absolute));
    emit delivered(absolute, accepted.toBool());
}

void ActivityFileRequests::deliverTo(QQuickWindow *window)
{
    m_window = window;
    const QString waiting = std::exchange(m_pending, QString());
    request(waiting);
}

} // namespace kestrowan
