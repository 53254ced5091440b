#pragma once

#include <QString>

// Where the tests find the source tree, their screenshots and the programs they
// start. The paths are compiled into one small file of their own, so that the
// tests' other objects do not depend on where the tree was cloned and a compiler
// cache can share them between clones.
namespace kestrowan::testing {

QString sourceDir();
QString screenshotDir();
QString demoServiceProgram();
QString apiCliProgram();
QString appProgram();
#ifdef Q_OS_LINUX
QString fakeAppearancePortalProgram();
#endif

} // namespace kestrowan::testing
