/*
 * Builds the UTF-8 copy up front, so the pointer from what() stays valid as long as the exception.
 */
#include "ApiException.h"

namespace kestrowan {

ApiException::ApiException(QString message, std::optional<int> statusCode)
    : m_message(std::move(message))
    , m_utf8(m_message.toUtf8())
    , m_statusCode(statusCode)
{
}

} // namespace kestrowan
