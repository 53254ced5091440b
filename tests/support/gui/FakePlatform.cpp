/*
 * Creates the fakes and takes their raw pointers before std::move empties the local owners, so the
 * returned struct stays valid just as long as the registry keeps the objects.
 */
#include "FakePlatform.h"

#include "PlatformServices.h"

namespace kestrowan::testing {

std::unique_ptr<FakePlatform> registerFakePlatformServices()
{
    auto fakes = std::make_unique<FakePlatform>();
    auto filePicker = std::make_unique<FakeFilePicker>();
    auto secureStorage = std::make_unique<MemorySecureStorage>();
    auto urlOpener = std::make_unique<FakeUrlOpener>();
    fakes->filePicker = filePicker.get();
    fakes->secureStorage = secureStorage.get();
    fakes->urlOpener = urlOpener.get();
    platform::registerFilePicker(std::move(filePicker));
    platform::registerSecureStorage(std::move(secureStorage));
    platform::registerUrlOpener(std::move(urlOpener));
    return fakes;
}

} // namespace kestrowan::testing
