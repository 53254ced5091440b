#pragma once

// Helpers shared by the activity tests: running parseActivity and telling its
// outcomes apart.

#include "FormatError.h"
#include "TestPaths.h"
#include "ParseActivity.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QtTest>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace kestrowan::testing {

// What one call of parseActivity gave.
struct Outcome {
    std::optional<ActivitySummary> summary;
    std::optional<std::string> formatError; // a FormatError's message
    std::optional<std::string> otherError;  // any other exception's text
};

inline Outcome parse(const std::string &name, std::string_view bytes)
{
    Outcome outcome;
    try {
        outcome.summary = parseActivity(name, bytes);
    } catch (const FormatError &e) {
        outcome.formatError = e.what();
    } catch (const std::exception &e) {
        outcome.otherError = e.what();
    }
    return outcome;
}

inline Outcome parse(const std::string &name, const std::vector<std::uint8_t> &bytes)
{
    return parse(name, std::string_view(reinterpret_cast<const char *>(bytes.data()), bytes.size()));
}

inline QByteArray fixture(const QString &name)
{
    QFile file(kestrowan::testing::sourceDir() + QStringLiteral("/tests/activity/fixtures/") + name);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", qPrintable(name));
    return file.readAll();
}

inline QString describe(const Outcome &o)
{
    if (o.formatError)
        return QStringLiteral("FormatError: ") + QString::fromStdString(*o.formatError);
    if (o.otherError)
        return QStringLiteral("other failure: ") + QString::fromStdString(*o.otherError);
    return QStringLiteral("a summary");
}

} // namespace kestrowan::testing

// Asserts that an outcome is a summary, a FormatError with the given text, or
// a failure of another kind.
#define VERIFY_SUMMARY(outcome) QVERIFY2((outcome).summary.has_value(), qPrintable(describe(outcome)))
#define VERIFY_FORMAT_ERROR(outcome, text)                                                                       \
    do {                                                                                                         \
        QVERIFY2((outcome).formatError.has_value(), qPrintable(describe(outcome)));                             \
        QCOMPARE(QString::fromStdString(*(outcome).formatError), QString::fromUtf8(text));                     \
    } while (false)
#define VERIFY_OTHER_ERROR(outcome) QVERIFY2((outcome).otherError.has_value(), qPrintable(describe(outcome)))
