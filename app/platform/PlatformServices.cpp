/*
 * Holds the services in one process-wide struct of owning pointers. Registering moves an
 * implementation in and destroys the one it replaces, so a reference handed out earlier is valid
 * only until its service is replaced or cleared.
 */
#include "PlatformServices.h"

#include <stdexcept>

namespace kestrowan::platform {
namespace {

struct Registry {
    std::unique_ptr<FilePicker> filePicker;
    std::unique_ptr<SecureStorage> secureStorage;
    std::unique_ptr<UrlOpener> urlOpener;
};

Registry &registry()
{
    // Built on first use, so registering also works from another file's static initialiser,
    // whatever the order.
    static Registry instance;
    return instance;
}

template <typename Service>
Service &required(const std::unique_ptr<Service> &service, const char *name)
{
    if (!service)
        throw std::logic_error(std::string("platform service not registered: ") + name);
    return *service;
}

} // namespace

void registerFilePicker(std::unique_ptr<FilePicker> service) { registry().filePicker = std::move(service); }
void registerSecureStorage(std::unique_ptr<SecureStorage> service) { registry().secureStorage = std::move(service); }
void registerUrlOpener(std::unique_ptr<UrlOpener> service) { registry().urlOpener = std::move(service); }

FilePicker &filePicker() { return required(registry().filePicker, "file picker"); }
SecureStorage &secureStorage() { return required(registry().secureStorage, "secure storage"); }
UrlOpener &urlOpener() { return required(registry().urlOpener, "URL opener"); }

// The old services are destroyed by this assignment.
void clearServices() { registry() = Registry{}; }

} // namespace kestrowan::platform
