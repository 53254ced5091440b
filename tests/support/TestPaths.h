#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

// Where the tests find the source tree, their screenshots and the programs they
// start, and how they start the demo service. The paths are compiled into one
// small file of their own, so that the tests' other objects do not depend on
// where the tree was cloned and a compiler cache can share them between clones.
namespace kestrowan::testing {

QString sourceDir();
QString screenshotDir();
QString demoServiceProgram();
// The day the tests give the demo service as its today: its calendar (which
// races are past, the seasons, the age groups) is then the same whatever day
// and time zone the tests run in.
QDate demoServiceToday();
// The demo service's arguments for a test: any free port, and that day.
QStringList demoServiceArguments();
QString apiCliProgram();
QString appProgram();
#ifdef Q_OS_LINUX
QString fakeAppearancePortalProgram();
#endif

} // namespace kestrowan::testing
