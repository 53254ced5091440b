#pragma once

#include "FilePicker.h"
#include "SecureStorage.h"
#include "UrlOpener.h"

#include <memory>

namespace kestrowan::platform {

// The registry of the three platform services. The host registers the real
// implementations at start (open-file dialog, secure store, URL opener, in that
// order); tests register fakes. The app reaches the platform only through these.
void registerFilePicker(std::unique_ptr<FilePicker> service);
void registerSecureStorage(std::unique_ptr<SecureStorage> service);
void registerUrlOpener(std::unique_ptr<UrlOpener> service);

// The registered service. Throws std::logic_error when none has been registered,
// which is a fault of the host, not of the user.
FilePicker &filePicker();
SecureStorage &secureStorage();
UrlOpener &urlOpener();

// Drops every registered service (used when the process or a test ends).
void clearServices();

} // namespace kestrowan::platform
