#pragma once

// Where the files tests find real activity files: the shared corpus beside the
// repository.

#include "ParseActivity.h"
#include "RideFigures.h"
#include "TestPaths.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

namespace kestrowan::testing {

inline QString corpusPath(const QString &relative)
{
    return QDir::cleanPath(kestrowan::testing::sourceDir() + QStringLiteral("/../shared/corpus/") + relative);
}

inline bool hasCorpus()
{
    return QDir(corpusPath(QString())).exists();
}

inline ActivitySummary corpusSummary(const QString &relative)
{
    QFile file(corpusPath(relative));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing corpus file %s", qPrintable(relative));
    const QByteArray bytes = file.readAll();
    // With the ride's figures, as the screen's reading worker adds them.
    ActivitySummary summary = parseActivity(relative.section(u'/', -1).toStdString(),
                                            std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    addFigures(summary);
    return summary;
}

} // namespace kestrowan::testing
