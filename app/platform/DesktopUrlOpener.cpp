#include "DesktopUrlOpener.h"

#include <QDesktopServices>

namespace kestrowan {

QCoro::Task<bool> DesktopUrlOpener::open(QUrl url)
{
    // The desktop hands the address to the browser process and answers at once.
    co_return QDesktopServices::openUrl(url);
}

} // namespace kestrowan
