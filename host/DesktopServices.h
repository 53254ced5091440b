#pragma once

class QWindow;

namespace kestrowan {

// Registers the desktop's platform services for the main window, in this
// order: the open-file dialog, the secure store, the URL opener.
void registerDesktopServices(QWindow *window);

} // namespace kestrowan
