/*
 * Makes each desktop service and hands it to the platform layer as a unique_ptr; only the file
 * picker needs the window, for its dialog.
 */
#include "DesktopServices.h"

#include "DesktopUrlOpener.h"
#include "DialogFilePicker.h"
#include "KeychainSecureStorage.h"
#include "PlatformServices.h"

#include <memory>

namespace kestrowan {

void registerDesktopServices(QWindow *window)
{
    platform::registerFilePicker(std::make_unique<DialogFilePicker>(window));
    platform::registerSecureStorage(std::make_unique<KeychainSecureStorage>());
    platform::registerUrlOpener(std::make_unique<DesktopUrlOpener>());
}

} // namespace kestrowan
