#pragma once

// Where the files tests find real activity files: the shared corpus beside the
// repository.

#include "ParseActivity.h"
#include "RideFigures.h"
#include "TestPaths.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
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

// Whether this process has `path` open: the reading worker keeps its file open
// until it has parsed it, and nobody joins that thread.
inline bool openInThisProcess(const QString &path)
{
    const QString target = QFileInfo(path).canonicalFilePath();
    const QDir descriptors(QStringLiteral("/proc/self/fd"));
    for (const QString &fd : descriptors.entryList(QDir::Files | QDir::System))
        if (QFileInfo(descriptors.filePath(fd)).symLinkTarget() == target)
            return true;
    return false;
}

// How many threads this process runs now: the reading worker is a detached
// thread of its own, so its end shows only here.
inline int threadsInThisProcess()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (QByteArray line = status.readLine(); !line.isEmpty(); line = status.readLine())
        if (line.startsWith("Threads:"))
            return line.mid(8).trimmed().toInt();
    return -1;
}

} // namespace kestrowan::testing
