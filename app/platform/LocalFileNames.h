#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

namespace kestrowan {

// File names as the system gives them (bytes, UTF-8 on the systems we run on)
// and as Qt holds them (UTF-16), without losing a name that is not valid
// UTF-8: every byte that is not part of a valid UTF-8 sequence becomes the
// lone low surrogate U+DC00 + byte (U+DC80 to U+DCFF), which no valid UTF-8
// decodes to, and goes back to that byte. Qt's own QFile::decodeName turns
// such bytes into U+FFFD, and the file can then not be opened.
QString fileNameFromLocal(QByteArrayView name);

// The bytes of a name made by fileNameFromLocal, or of any other name as
// UTF-8 (a lone surrogate outside U+DC80 to U+DCFF as Qt's encoder writes it).
QByteArray localFileName(QStringView name);

} // namespace kestrowan
