#pragma once

#include "Activity.h"
#include "ChannelPainter.h"
#include "RideFigures.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <atomic>
#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <vector>

namespace kestrowan {

// The lists of the summary on display, handed to the drawings. They are the
// summary's own lists, so the drawings tell a new summary by list identity.
struct ActivityTrack {
    Q_GADGET
public:
    std::shared_ptr<const std::vector<TrackPoint>> points;
    std::shared_ptr<const std::vector<double>> powers;
    // Every record's channels and the figures computed from them.
    std::shared_ptr<const Ride> ride = nullptr;
    std::shared_ptr<const RideFigures> figures = nullptr;
    std::shared_ptr<const ChannelScales> scales = nullptr;
};

// The one local .fit or .gpx file among dropped addresses, or an empty text
// when the drop is not exactly one such file.
QString droppedActivityFile(const QList<QUrl> &urls);

// Thrown by readActivityFile when it was asked to stop.
struct ReadingStopped : std::exception {
    const char *what() const noexcept override { return "the reading was stopped"; }
};

// Reads a chosen file on a worker and runs parseActivity on it. The file is
// opened without waiting (a FIFO or a device put where the file was cannot
// block the open), and refused unless the descriptor read is a regular file;
// its size is checked on that descriptor ("Выберите файл не больше 32 МБ." as
// a FormatError). It is read in pieces of 1 MiB, at most one byte past the
// size limit, so that a file that grew after its size was checked is refused
// without being held whole; `stop` is looked at before every piece, and once
// it is set ReadingStopped is thrown. Throws what parseActivity throws, and a
// runtime error when the file cannot be opened or read. The path's bytes are
// those of localFileName (LocalFileNames.h).
ActivitySummary readActivityFile(const QString &path, const QString &name, const std::atomic<bool> &stop);

// The state of the files screen: whether a file is being read, the message of
// the last failed reading, and the summary on display with its figure texts.
// Every change happens on the user-interface thread; a reading that ends after
// the screen is gone, or after a newer file superseded it, changes nothing.
// Each reading runs on a thread of its own that nobody waits for: a read that
// stalls (a dead network share) keeps neither a newer file nor the end of the
// process waiting.
class FilesPageState : public QObject {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(bool reading READ reading NOTIFY changed)
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
    Q_PROPERTY(bool hasSummary READ hasSummary NOTIFY changed)
    Q_PROPERTY(QString fileName READ fileName NOTIFY changed)
    Q_PROPERTY(QString distanceText READ distanceText NOTIFY changed)
    Q_PROPERTY(QString elapsedText READ elapsedText NOTIFY changed)
    Q_PROPERTY(QString powerText READ powerText NOTIFY changed)
    Q_PROPERTY(QString pointCountText READ pointCountText NOTIFY changed)
    Q_PROPERTY(bool showsRoute READ showsRoute NOTIFY changed)
    Q_PROPERTY(bool showsPower READ showsPower NOTIFY changed)
    Q_PROPERTY(QString powerChartDescription READ powerChartDescription NOTIFY changed)
    Q_PROPERTY(QVariant track READ track NOTIFY changed)
    // The ride's figures below the power chart: tiles ({caption, value,
    // note}) and the rows of laps, best efforts and legs (as ItemRow reads
    // them).
    Q_PROPERTY(QVariantList rideTiles READ rideTiles NOTIFY changed)
    Q_PROPERTY(QVariantList lapRows READ lapRows NOTIFY changed)
    Q_PROPERTY(QVariantList effortRows READ effortRows NOTIFY changed)
    Q_PROPERTY(QVariantList legRows READ legRows NOTIFY changed)
    Q_PROPERTY(bool showsChannels READ showsChannels NOTIFY changed)
    // The ride's figures of the summary on display are still being made.
    Q_PROPERTY(bool rideReading READ rideReading NOTIFY changed)
    // The row whose stretch is marked on the sketch and the channel chart:
    // its list ("lap", "effort", "leg"; empty for none) and its index, and
    // its records, [stretchFirst, stretchEnd), -1 for none.
    Q_PROPERTY(QString markedList READ markedList NOTIFY markedChanged)
    Q_PROPERTY(int markedIndex READ markedIndex NOTIFY markedChanged)
    Q_PROPERTY(int stretchFirst READ stretchFirst NOTIFY markedChanged)
    Q_PROPERTY(int stretchEnd READ stretchEnd NOTIFY markedChanged)

public:
    explicit FilesPageState(QObject *parent = nullptr);
    ~FilesPageState() override;

    bool reading() const { return m_reading; }
    // Empty when there is no error to show.
    const QString &errorText() const { return m_errorText; }
    const std::optional<ActivitySummary> &summary() const { return m_summary; }
    bool hasSummary() const { return m_summary.has_value(); }
    QString fileName() const;
    const QString &distanceText() const { return m_distanceText; }
    const QString &elapsedText() const { return m_elapsedText; }
    const QString &powerText() const { return m_powerText; }
    const QString &pointCountText() const { return m_pointCountText; }
    bool showsRoute() const;
    bool showsPower() const;
    const QString &powerChartDescription() const { return m_powerChartDescription; }
    QVariant track() const;
    const QVariantList &rideTiles() const { return m_rideTiles; }
    const QVariantList &lapRows() const { return m_lapRows; }
    const QVariantList &effortRows() const { return m_effortRows; }
    const QVariantList &legRows() const { return m_legRows; }
    bool showsChannels() const;
    bool rideReading() const { return m_rideReading; }
    const QString &markedList() const { return m_markedList; }
    int markedIndex() const { return m_markedIndex; }
    int stretchFirst() const;
    int stretchEnd() const;

    // Marks the stretch of a row of laps, best efforts or legs; the row
    // already marked is unmarked, as is any row of a new file.
    Q_INVOKABLE void mark(const QString &list, int index);

    // The open button: asks the desktop's file dialog for a FIT or GPX file and
    // reads it. Does nothing while a file is being read.
    Q_INVOKABLE void choose();
    // Reads a file given by path (a drop on the window, the command line) the
    // same way. A reading in progress is superseded: it is told to stop, and
    // its outcome (or the dialog's answer) is dropped.
    Q_INVOKABLE void openFile(const QString &path);

signals:
    void changed();
    void markedChanged();

private:
    QCoro::Task<> read(std::optional<QString> path);
    void show(ActivitySummary summary);
    void showRide(std::shared_ptr<const RideFigures> figures, std::shared_ptr<const ChannelScales> scales);
    std::optional<RecordRange> markedRange() const;
    void stopReading();

    bool m_reading = false;
    std::uint64_t m_readingNumber = 0; // of the latest reading; earlier ones are superseded
    std::shared_ptr<std::atomic<bool>> m_stop; // of the file being read, if any
    QString m_errorText;
    std::optional<ActivitySummary> m_summary;
    std::shared_ptr<const ChannelScales> m_scales;
    QString m_distanceText;
    QString m_elapsedText;
    QString m_powerText;
    QString m_pointCountText;
    QString m_powerChartDescription;
    QVariantList m_rideTiles;
    QVariantList m_lapRows;
    QVariantList m_effortRows;
    QVariantList m_legRows;
    bool m_rideReading = false;
    QString m_markedList;
    int m_markedIndex = -1;
};

// For the window's drop area, before the files screen exists.
class ActivityFileDrop : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    using QObject::QObject;
    Q_INVOKABLE QString localFile(const QList<QUrl> &urls) const { return droppedActivityFile(urls); }
};

} // namespace kestrowan

Q_DECLARE_METATYPE(kestrowan::ActivityTrack)
