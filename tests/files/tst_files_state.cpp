// The files screen's state with a fake file dialog: every outcome of a reading,
// what stays on display after a failure or a cancel, overlapping readings, and
// what the worker does with what is not a regular file or a name that is not
// UTF-8.

#include "FakePlatform.h"
#include "FileFigures.h"
#include "FilesPageState.h"
#include "FilesTestSupport.h"
#include "FormatError.h"
#include "PlatformServices.h"
#include "RideFigures.h"
#include "RideTexts.h"

#include "LocalFileNames.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <future>
#include <memory>
#include <stdexcept>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace kestrowan;
using kestrowan::testing::FakePlatform;
using namespace Qt::StringLiterals;

namespace {

// Shared by the rows for a wrong checksum and for a missing file, which both expect this general
// message.
const QString unreadable = u"Не удалось прочитать файл. Проверьте, что FIT/GPX не повреждён."_s;
// Milliseconds. This is only an upper bound, since the waits end as soon as the reading does.
constexpr int readLimit = 30000;

// Returns the whole file. A file that can't be opened ends the process, so no test goes on with
// empty bytes.
QByteArray corpusBytes(const QString &relative)
{
    QFile file(testing::corpusPath(relative));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing corpus file %s", qPrintable(relative));
    return file.readAll();
}

// Runs the parser directly on the bytes and returns the text of its FormatError, or an empty
// string when parsing succeeds. Other exceptions pass through to the caller.
QString formatErrorOf(const QString &name, const QByteArray &bytes)
{
    try {
        parseActivity(name.toStdString(), std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    } catch (const FormatError &error) {
        return QString::fromUtf8(error.what());
    }
    return {};
}

} // namespace

class FilesStateTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();

    void failures_data();
    void failures();
    void readsAFileAndShowsItsFigures();
    void failureAfterSuccessKeepsTheSummary();
    void cancelClearsTheErrorAndKeepsTheSummary();
    void aNewerFileSupersedesTheReading();
    void stateGoneBeforeTheWorkerEnds();
    void namedPipeIsRefusedWithoutBlocking();
    void nameThatIsNotUtf8IsOpened();
    void dropAcceptsOneLocalActivityFile_data();
    void dropAcceptsOneLocalActivityFile();
    void rowsMarkTheirStretch();
    void aMultisportFileShowsItsLegs();
    void theRideShownIsTheLastFileRead();

private:
    // Runs the open button's action with the dialog answering `path`.
    bool choose(FilesPageState &state, std::optional<QString> path);
    // The same, then waits for the ride's figures too.
    bool chooseRide(FilesPageState &state, const QString &path);
    QString write(const QString &name, const QByteArray &bytes, qint64 size = -1);

    std::unique_ptr<FakePlatform> m_platform;
    // Lives as long as the test object, so files stay between tests. A reused name such as
    // empty.gpx is truncated by write().
    QTemporaryDir m_dir;
};

void FilesStateTest::initTestCase()
{
    // A skip in initTestCase skips the whole run, so the tables that load corpus files are not
    // built either.
    if (!testing::hasCorpus())
        QSKIP("no corpus beside the repository");
    QVERIFY(m_dir.isValid());
    m_platform = testing::registerFakePlatformServices();
}

void FilesStateTest::init()
{
    // Runs before every test function and every table row. Without the reset, an answer or a call
    // count from the previous one would leak in, and the checks for exactly one call would fail.
    m_platform->filePicker->answer.reset();
    m_platform->filePicker->calls = 0;
}

bool FilesStateTest::choose(FilesPageState &state, std::optional<QString> path)
{
    // The answer has to be in place before choose(), which asks the dialog.
    m_platform->filePicker->answer = std::move(path);
    state.choose();
    // Waiting here also processes events, which lets the reading finish. After a cancel nothing is
    // being read and the wait ends at once. The result is false only on a timeout, so callers wrap
    // this in QVERIFY.
    return QTest::qWaitFor([&] { return !state.reading(); }, readLimit);
}

bool FilesStateTest::chooseRide(FilesPageState &state, const QString &path)
{
    return choose(state, path) && QTest::qWaitFor([&] { return !state.rideReading(); }, readLimit);
}

QString FilesStateTest::write(const QString &name, const QByteArray &bytes, qint64 size)
{
    QFile file(m_dir.filePath(name));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write %s", qPrintable(name));
    file.write(bytes);
    if (size >= 0)
        file.resize(size); // sparse: no disk is spent on the zeros
    // The file closes when this function returns, so the bytes are flushed before the caller opens
    // the path.
    return file.fileName();
}

void FilesStateTest::failures_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<qint64>("size");
    QTest::addColumn<QString>("message");

    // 32 MB counted as 32 * 1024 * 1024 bytes.
    constexpr qint64 limit = 33'554'432;
    // Both files hold nothing but zeros and differ by one byte in length. The different messages
    // show that this one is turned away for its size, before its content matters.
    QTest::newRow("one byte over the limit is never read")
        << u"over.fit"_s << QByteArray() << limit + 1 << u"Выберите файл не больше 32 МБ."_s;
    // Exactly at the limit the bytes go on to the reader, which finds no FIT header.
    QTest::newRow("exactly at the limit is read") << u"limit.fit"_s << QByteArray() << limit << u"Это не FIT-файл."_s;
    QTest::newRow("empty GPX") << u"empty.gpx"_s << QByteArray() << qint64(-1) << u"Файл пустой или больше 32 МБ."_s;
    QTest::newRow("other extension") << u"notes.txt"_s << QByteArray("text") << qint64(-1)
                                     << u"Выберите файл .fit или .gpx."_s;
    QByteArray badChecksum = corpusBytes(u"fit/gb-garmin-edge-800.fit"_s);
    // XOR with a nonzero mask always changes the byte, so the file differs from the good one in
    // its last byte alone.
    badChecksum[badChecksum.size() - 1] = static_cast<char>(badChecksum.back() ^ 0x5a);
    QTest::newRow("FIT with a wrong checksum") << u"bad-checksum.fit"_s << badChecksum << qint64(-1) << unreadable;
    const QByteArray malformed = corpusBytes(u"gpx/syn-malformed.gpx"_s);
    // The expected text comes from the parser itself, so the row checks that the message reaches
    // the screen unchanged without fixing its wording here.
    const QString parserMessage = formatErrorOf(u"syn-malformed.gpx"_s, malformed);
    // An empty message would mean the parser accepted the file, and the row would then expect no
    // error at all.
    QVERIFY(!parserMessage.isEmpty());
    QTest::newRow("XML parser's own message") << u"malformed.gpx"_s << malformed << qint64(-1) << parserMessage;
    // Size -2 is a marker for failures(), which then only builds the path and creates no file.
    QTest::newRow("file gone") << u"missing.gpx"_s << QByteArray() << qint64(-2) << unreadable;
}

void FilesStateTest::failures()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(qint64, size);
    QFETCH(QString, message);
    const QString path = size == -2 ? m_dir.filePath(name) : write(name, bytes, size);

    // A new state for each row, so a summary could only come from the reading that should fail.
    FilesPageState state;
    QVERIFY(choose(state, path));
    QCOMPARE(state.errorText(), message);
    QVERIFY(!state.hasSummary());
    QCOMPARE(m_platform->filePicker->calls, 1);
}

void FilesStateTest::readsAFileAndShowsItsFigures()
{
    const QString relative = u"fit/pf-Edge810-Vector-2013-08-16-15-35-10.fit"_s;
    const ActivitySummary expected = testing::corpusSummary(relative);
    // The average is dereferenced further down, and the check that power is shown depends on it
    // too.
    QVERIFY(expected.averagePower());

    FilesPageState state;
    QSignalSpy changes(&state, &FilesPageState::changed);
    m_platform->filePicker->answer = testing::corpusPath(relative);
    // Called directly and not through the helper, which would wait for the end and hide the state
    // in between.
    state.choose();
    QVERIFY(state.reading());
    QVERIFY(!state.hasSummary());
    QTRY_VERIFY_WITH_TIMEOUT(!state.reading(), readLimit);
    // One change for the start and one for the end at the least; further notifications are
    // allowed.
    QVERIFY(changes.size() >= 2);

    QVERIFY(state.errorText().isEmpty());
    QCOMPARE(state.fileName(), u"pf-Edge810-Vector-2013-08-16-15-35-10.fit"_s);
    // The expected summary comes from a separate reading, so the lists are compared by content,
    // not by pointer.
    QCOMPARE(*state.summary()->points, *expected.points);
    QCOMPARE(*state.summary()->powers, *expected.powers);
    QCOMPARE(state.distanceText(), distanceText(expected.distanceKm));
    QCOMPARE(state.elapsedText(), elapsedText(expected.elapsed));
    QCOMPARE(state.powerText(), powerText(expected.averagePower()));
    QCOMPARE(state.pointCountText(), QString::number(expected.points->size()));
    QCOMPARE(state.powerChartDescription(), powerChartDescription(*expected.averagePower()));
    QVERIFY(state.showsRoute());
    QVERIFY(state.showsPower());
    // The drawings get the summary's own lists.
    const auto track = state.track().value<ActivityTrack>();
    // Here the pointers themselves are compared: an equal copy of the list would fail.
    QCOMPARE(track.points, state.summary()->points);
    QCOMPARE(track.powers, state.summary()->powers);
}

void FilesStateTest::failureAfterSuccessKeepsTheSummary()
{
    FilesPageState state;
    QVERIFY(choose(state, testing::corpusPath(u"gpx/gs-with_tracks_and_segments.gpx"_s)));
    QVERIFY(state.hasSummary());
    QVERIFY(!state.showsPower()); // no power in this file
    // Kept to show later that the very same list is still displayed, not one that was read again.
    const auto points = state.summary()->points;
    const QString distance = state.distanceText();

    QVERIFY(choose(state, write(u"empty.gpx"_s, {})));
    QCOMPARE(state.errorText(), u"Файл пустой или больше 32 МБ."_s);
    QVERIFY(state.hasSummary());
    QCOMPARE(state.summary()->points, points);
    // The name stays with the figures on display and doesn't switch to the file that failed.
    QCOMPARE(state.fileName(), u"gs-with_tracks_and_segments.gpx"_s);
    QCOMPARE(state.distanceText(), distance);
}

void FilesStateTest::cancelClearsTheErrorAndKeepsTheSummary()
{
    FilesPageState state;
    QVERIFY(choose(state, testing::corpusPath(u"gpx/gs-with_power_1.gpx"_s)));
    const auto points = state.summary()->points;
    QVERIFY(choose(state, write(u"notes.txt"_s, "x")));
    // Makes sure there is an error to clear, otherwise the check after the cancel would prove
    // nothing.
    QVERIFY(!state.errorText().isEmpty());

    // No path stands for a dialog closed without a choice.
    QVERIFY(choose(state, std::nullopt));
    QVERIFY(state.errorText().isEmpty());
    QCOMPARE(state.summary()->points, points);
}

void FilesStateTest::aNewerFileSupersedesTheReading()
{
    FilesPageState state;
    m_platform->filePicker->answer = testing::corpusPath(u"fit/gc-MultiSport-2019-11-24.fit"_s);
    state.choose();
    QVERIFY(state.reading());
    // The open button is disabled meanwhile: no second dialog.
    state.choose();
    QCOMPARE(m_platform->filePicker->calls, 1);
    // A file by path (a drop) supersedes the reading: whenever the first
    // file's outcome comes, it is dropped.
    const QString path = testing::corpusPath(u"gpx/gs-with_power_1.gpx"_s);
    state.openFile(path);
    QVERIFY(state.reading());
    QTRY_VERIFY_WITH_TIMEOUT(!state.reading(), readLimit);
    QTRY_VERIFY_WITH_TIMEOUT(!testing::openInThisProcess(testing::corpusPath(u"fit/gc-MultiSport-2019-11-24.fit"_s)), readLimit);
    QTest::qWait(50);
    QCOMPARE(state.fileName(), u"gs-with_power_1.gpx"_s);
    QVERIFY(state.errorText().isEmpty());
    QVERIFY(!state.reading());
    QCOMPARE(m_platform->filePicker->calls, 1);
}

void FilesStateTest::stateGoneBeforeTheWorkerEnds()
{
    const QString path = testing::corpusPath(u"fit/gc-MultiSport-2019-11-24.fit"_s);
    const int threadsBefore = testing::threadsInThisProcess();
    QVERIFY(threadsBefore > 0);
    auto state = std::make_unique<FilesPageState>();
    state->openFile(path);
    state.reset();
    // The worker's result arrives for a screen that is gone and must change
    // nothing: the sanitizers stop the test on any touch of the freed state.
    // Its thread may not have opened the file yet, so the wait is for the
    // thread to be gone, not only the file to be closed.
    QTRY_VERIFY_WITH_TIMEOUT(testing::threadsInThisProcess() <= threadsBefore && !testing::openInThisProcess(path),
                             readLimit);
    QCoreApplication::processEvents();
    QTest::qWait(50);
}

void FilesStateTest::namedPipeIsRefusedWithoutBlocking()
{
    // A FIFO where the file was (put there after the dialog answered) would
    // block an open that waits for a writer, and the worker with it.
    const QString pipe = m_dir.filePath(u"pipe.gpx"_s);
    QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    std::atomic<bool> stop{false};
    std::future<void> reading = std::async(std::launch::async, [&] {
        readActivityFile(pipe, u"pipe.gpx"_s, stop);
    });
    if (reading.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
        // Lets the blocked open go on, so that the test ends.
        const int writer = ::open(QFile::encodeName(pipe).constData(), O_WRONLY | O_NONBLOCK);
        reading.wait();
        ::close(writer);
        QFAIL("the reading of a FIFO blocked");
    }
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, reading.get());

    FilesPageState state;
    QVERIFY(choose(state, pipe));
    QCOMPARE(state.errorText(), unreadable);
}

void FilesStateTest::nameThatIsNotUtf8IsOpened()
{
    // A name in another encoding (Latin-1 "café") comes from the system as
    // bytes; the text made of them opens the same file.
    const QByteArray bytes = QFile::encodeName(m_dir.path()) + "/caf\xe9.gpx";
    const QByteArray ride = corpusBytes(u"gpx/gs-with_power_1.gpx"_s);
    const int fd = ::open(bytes.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    QVERIFY(fd >= 0);
    QCOMPARE(::write(fd, ride.constData(), static_cast<std::size_t>(ride.size())), ssize_t(ride.size()));
    ::close(fd);

    const QString path = fileNameFromLocal(bytes);
    QCOMPARE(localFileName(path), bytes);
    FilesPageState state;
    QVERIFY(choose(state, path));
    QVERIFY2(state.errorText().isEmpty(), qPrintable(state.errorText()));
    QCOMPARE(*state.summary()->powers, *testing::corpusSummary(u"gpx/gs-with_power_1.gpx"_s).powers);
}

void FilesStateTest::dropAcceptsOneLocalActivityFile_data()
{
    QTest::addColumn<QList<QUrl>>("urls");
    QTest::addColumn<QString>("path");
    // These paths need not exist, as the rows expect an answer from the address alone. An empty
    // path means the drop is refused.
    QTest::newRow("fit") << QList<QUrl>{QUrl::fromLocalFile(u"/tmp/ride.fit"_s)} << u"/tmp/ride.fit"_s;
    // The extension matches in either case, but the path comes back with its own spelling.
    QTest::newRow("upper-case GPX") << QList<QUrl>{QUrl::fromLocalFile(u"/tmp/Ride.GPX"_s)} << u"/tmp/Ride.GPX"_s;
    QTest::newRow("other extension") << QList<QUrl>{QUrl::fromLocalFile(u"/tmp/ride.tcx"_s)} << QString();
    // Each file would be accepted alone. Together they are refused, and the first is not picked.
    QTest::newRow("two files") << QList<QUrl>{QUrl::fromLocalFile(u"/tmp/a.fit"_s), QUrl::fromLocalFile(u"/tmp/b.fit"_s)}
                               << QString();
    // The extension fits, so only the non-local address can be the reason for the refusal.
    QTest::newRow("remote address") << QList<QUrl>{QUrl(u"https://example.org/ride.gpx"_s)} << QString();
    QTest::newRow("nothing") << QList<QUrl>{} << QString();
}

void FilesStateTest::dropAcceptsOneLocalActivityFile()
{
    QFETCH(QList<QUrl>, urls);
    QFETCH(QString, path);
    QCOMPARE(droppedActivityFile(urls), path);
}

// Laps and best efforts mark their records, one row at a time; the marked row
// chosen again, or another file, unmarks.
void FilesStateTest::rowsMarkTheirStretch()
{
    const QString relative = u"fit/pf-Edge810-Vector-2013-08-16-15-35-10.fit"_s;
    const ActivitySummary expected = testing::corpusSummary(relative);
    QVERIFY(expected.figures && expected.figures->laps.size() >= 2 && !expected.figures->bestEfforts.empty());
    FilesPageState state;
    QVERIFY(chooseRide(state, testing::corpusPath(relative)));
    QCOMPARE(state.lapRows().size(), qsizetype(expected.figures->laps.size()));
    QCOMPARE(state.lapRows().at(1).toMap().value(u"title"_s).toString(), lapRow(1, expected.figures->laps[1]).title);
    QCOMPARE(state.effortRows().size(), qsizetype(expected.figures->bestEfforts.size()));
    QVERIFY(state.legRows().isEmpty()); // one session: the ride itself
    QCOMPARE(state.rideTiles().size(), rideTiles(*expected.figures, expected.distanceKm).size());
    QCOMPARE(state.stretchFirst(), -1);

    QSignalSpy marked(&state, &FilesPageState::markedChanged);
    state.mark(u"lap"_s, 1);
    QCOMPARE(state.stretchFirst(), int(expected.figures->laps[1].records.first));
    QCOMPARE(state.stretchEnd(), int(expected.figures->laps[1].records.end));
    state.mark(u"effort"_s, 0);
    QCOMPARE(state.markedList(), u"effort"_s);
    QCOMPARE(state.stretchFirst(), int(expected.figures->bestEfforts[0].records.first));
    QCOMPARE(state.stretchEnd(), int(expected.figures->bestEfforts[0].records.end));
    state.mark(u"effort"_s, 0);
    QCOMPARE(state.markedList(), QString());
    QCOMPARE(state.stretchFirst(), -1);
    // A row past the list marks nothing.
    state.mark(u"lap"_s, 999);
    QCOMPARE(state.stretchFirst(), -1);
    QCOMPARE(marked.size(), 4);

    state.mark(u"lap"_s, 0);
    QVERIFY(chooseRide(state, testing::corpusPath(relative)));
    QCOMPARE(state.markedList(), QString());
    QCOMPARE(state.stretchFirst(), -1);
}

void FilesStateTest::aMultisportFileShowsItsLegs()
{
    const QString relative = u"fit/gc-MultiSport-2019-11-24.fit"_s;
    const ActivitySummary expected = testing::corpusSummary(relative);
    QVERIFY(expected.ride && expected.ride->sessions.size() > 1);
    FilesPageState state;
    QVERIFY(chooseRide(state, testing::corpusPath(relative)));
    QCOMPARE(state.legRows().size(), qsizetype(expected.ride->sessions.size()));
    for (std::size_t i = 0; i < expected.ride->sessions.size(); ++i)
        QCOMPARE(state.legRows().at(qsizetype(i)).toMap().value(u"title"_s).toString(),
                 sportText(expected.ride->sessions[i].sport));
    state.mark(u"leg"_s, 1);
    QCOMPARE(state.stretchFirst(), int(expected.figures->sessionRecords[1].first));
    QCOMPARE(state.stretchEnd(), int(expected.figures->sessionRecords[1].end));
    QVERIFY(state.showsChannels());
}

// The ride's figures follow the summary; a file read before they come takes
// their place, and the figures shown are the last file's.
void FilesStateTest::theRideShownIsTheLastFileRead()
{
    const QString first = u"fit/gc-MultiSport-2019-11-24.fit"_s;
    const QString last = u"fit/pf-Edge810-Vector-2013-08-16-15-35-10.fit"_s;
    const ActivitySummary expected = testing::corpusSummary(last);
    FilesPageState state;
    QVERIFY(choose(state, testing::corpusPath(first)));
    QVERIFY(chooseRide(state, testing::corpusPath(last)));
    QCOMPARE(state.fileName(), u"pf-Edge810-Vector-2013-08-16-15-35-10.fit"_s);
    QVERIFY(state.legRows().isEmpty());
    const QList<RideTile> tiles = rideTiles(*expected.figures, expected.distanceKm);
    QCOMPARE(state.rideTiles().size(), tiles.size());
    for (qsizetype i = 0; i < tiles.size(); ++i)
        QCOMPARE(state.rideTiles().at(i).toMap().value(u"value"_s).toString(), tiles[i].value);
    // Nothing more arrives for the first file.
    QTest::qWait(200);
    QCOMPARE(state.rideTiles().size(), tiles.size());
    QVERIFY(state.legRows().isEmpty());
}

// A core application supplies the event loop the waits need, with no display.
QTEST_GUILESS_MAIN(FilesStateTest)
#include "tst_files_state.moc"
