#pragma once

#include <QByteArray>
#include <QString>

#include <exception>
#include <optional>

namespace kestrowan {

// The one failure of service operations: `message` is the Russian sentence to
// show as it is; `statusCode` is the reply's HTTP status when the failure came
// from a non-2xx reply, and nothing for every other failure.
class ApiException : public std::exception {
public:
    explicit ApiException(QString message, std::optional<int> statusCode = std::nullopt);

    const QString &message() const { return m_message; }
    std::optional<int> statusCode() const { return m_statusCode; }
    // The message in UTF-8.
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
    std::optional<int> m_statusCode;
};

} // namespace kestrowan
