#pragma once

#include <QString>

#include <exception>

namespace kestrowan {

// The one text a failure shows to the user: a service failure's own message, and
// a fixed sentence for anything else, so no technical detail ever reaches the screen.
QString errorMessage(std::exception_ptr failure);

} // namespace kestrowan
