/*
 * Turns paths the build passes in as macros into QStrings, and composes the command line that
 * starts the demo service on a fixed day.
 */
#include "TestPaths.h"

namespace kestrowan::testing {

QString sourceDir() { return QStringLiteral(KESTROWAN_SOURCE_DIR); }
QString screenshotDir() { return QStringLiteral(KESTROWAN_SOURCE_DIR "/build/screenshots"); }
QString demoServiceProgram() { return QStringLiteral(KESTROWAN_DEMO_SERVICE); }
QDate demoServiceToday() { return QDate(2026, 6, 10); }
QStringList demoServiceArguments()
{
    // Port 0 asks for a free port, so the real one has to be read from the service's output.
    return {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--today"),
            demoServiceToday().toString(Qt::ISODate)};
}
QString apiCliProgram() { return QStringLiteral(KESTROWAN_API_CLI); }
QString appProgram() { return QStringLiteral(KESTROWAN_APP); }
#ifdef Q_OS_LINUX
QString fakeAppearancePortalProgram() { return QStringLiteral(KESTROWAN_FAKE_PORTAL); }
#endif

} // namespace kestrowan::testing
