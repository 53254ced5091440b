#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class QQuickWindow;

namespace kestrowan {

// The files the desktop asks the program to open: `kestrowan FILE` on the
// command line, and on macOS the file-open events that Finder's "Open With"
// and a drop on the Dock icon send to the application object (they come as
// events, not as arguments, also for the file the program is started with).
//
// Each is opened on the files screen as a file dropped on the window is, and
// like a drop it supersedes a file being read. Requests that come before the
// window exists wait for it; only the newest of them is kept, since it would
// supersede the others at once.
class ActivityFileRequests : public QObject {
    Q_OBJECT
public:
    // Starts listening to the application's file-open events.
    explicit ActivityFileRequests(QObject *parent = nullptr);
    ~ActivityFileRequests() override;

    // A file to open (a relative path is taken from the working directory).
    void request(const QString &path);
    // Opens the waiting request, if any, in the window, and every later one as
    // it comes. The window is the application root, whose openActivityFile
    // answers whether it took the file.
    void deliverTo(QQuickWindow *window);

    // The request waiting for the window; empty when none is.
    const QString &pending() const { return m_pending; }

signals:
    // A request handed to the window, and whether the window took it.
    void delivered(const QString &path, bool accepted);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<QQuickWindow> m_window;
    QString m_pending;
};

} // namespace kestrowan
