/*
 * Converts file names to UTF-16 and back in one left-to-right pass, decoding character by
 * character only when the name as a whole is invalid and encoding in runs split at the escapes.
 */
#include "LocalFileNames.h"

namespace kestrowan {

namespace {

constexpr char16_t escapeBase = 0xDC00;

// The length of the UTF-8 sequence that starts at `at`, or 0 when the bytes
// there are not a valid one.
qsizetype validSequenceLength(QByteArrayView bytes, qsizetype at)
{
    // The shortest valid prefix is exactly one character; a sequence cut off by the end yields 0.
    for (qsizetype length = 1; length <= 4 && at + length <= bytes.size(); ++length) {
        if (bytes.sliced(at, length).isValidUtf8())
            return length;
    }
    return 0;
}

bool isEscape(char16_t unit)
{
    // Bytes below 0x80 are valid by themselves, so they never need an escape.
    return unit >= escapeBase + 0x80 && unit <= escapeBase + 0xFF;
}

} // namespace

QString fileNameFromLocal(QByteArrayView name)
{
    if (name.isValidUtf8())
        return QString::fromUtf8(name);
    QString out;
    out.reserve(name.size());
    qsizetype at = 0;
    while (at < name.size()) {
        if (const qsizetype length = validSequenceLength(name, at)) {
            out += QString::fromUtf8(name.sliced(at, length));
            at += length;
        } else {
            // Where char is signed, 0xE9 would otherwise be negative and miss U+DCE9.
            out += QChar(char16_t(escapeBase + static_cast<unsigned char>(name[at])));
            ++at;
        }
    }
    return out;
}

QByteArray localFileName(QStringView name)
{
    QByteArray out;
    out.reserve(name.size());
    qsizetype runStart = 0;
    const auto flushRun = [&](qsizetype end) {
        out += name.sliced(runStart, end - runStart).toUtf8();
    };
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t unit = name[i].unicode();
        // Pairs go first: U+1F480 is D83D DC80, whose second half would otherwise pass for an
        // escape.
        if (QChar::isHighSurrogate(unit) && i + 1 < name.size() && QChar::isLowSurrogate(name[i + 1].unicode())) {
            ++i; // a pair: one character of the run
        } else if (isEscape(unit)) {
            flushRun(i);
            out += char(unit - escapeBase);
            runStart = i + 1;
        }
    }
    flushRun(name.size());
    return out;
}

} // namespace kestrowan
