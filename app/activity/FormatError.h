#pragma once

#include <stdexcept>
#include <string>

namespace kestrowan {

// The one failure of activity reading that carries a message meant for the
// user: Russian text, shown verbatim. Every other exception that escapes
// parseActivity (a FIT file the decoder rejects, an exhausted resource) is
// shown with the screen's general message instead.
class FormatError : public std::runtime_error {
public:
    explicit FormatError(const std::string &message) : std::runtime_error(message) {}
};

} // namespace kestrowan
