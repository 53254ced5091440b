#pragma once

#include <QSize>

class QQmlApplicationEngine;
class QQuickWindow;

namespace kestrowan {

// The app library's entry. Fixes the language to Russian (the toolkit's own texts
// included), loads the bundled typeface, selects the program's Controls style and
// loads the application root into `engine`. Yields the main window, not yet shown;
// nullptr when the root could not be created.
QQuickWindow *startApp(QQmlApplicationEngine &engine);

inline constexpr QSize mainWindowSize{1240, 820};
inline constexpr QSize mainWindowMinimumSize{680, 560};

// Gives the main window its opening size and minimum, centred on its screen.
void placeMainWindow(QQuickWindow &window);

} // namespace kestrowan
