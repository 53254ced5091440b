// Reading a file from a disk that stops answering (a dead network share), made
// with a read() that waits while the test says so (StallReadShim.cpp, loaded by
// CTest): a newer file supersedes the stalled reading, the reading stops after
// the piece under way once told to, and the process ends without waiting for it.

#include "FilesPageState.h"
#include "FilesTestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTest>

#include <atomic>
#include <future>

using namespace kestrowan;
using namespace Qt::StringLiterals;

namespace {

constexpr int readLimit = 30000;

} // namespace

class FilesStallTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();

    void aNewerFileSupersedesAStalledReading();
    void aStoppedReadingEndsAfterThePieceUnderWay();
    void theProcessEndsWithoutWaitingForAStalledReading();

private:
    void stall() { QVERIFY(QFile(m_stallFlag).open(QIODevice::WriteOnly)); }
    void release() { QFile::remove(m_stallFlag); }
    // A copy of a corpus file on the stalling disk.
    QString onShare(const QString &relative, const QString &name);

    QString m_share;
    QString m_stallFlag;
};

void FilesStallTest::initTestCase()
{
    if (!testing::hasCorpus())
        QSKIP("no corpus beside the repository");
    m_share = qEnvironmentVariable("KESTROWAN_STALL_DIR");
    if (m_share.isEmpty())
        QSKIP("runs through CTest, which preloads the stalling read()");
    QVERIFY(QDir().mkpath(m_share));
    m_stallFlag = m_share + u"/.stall"_s;
    release();

    // The shim is there and stalls: without it the tests below prove nothing.
    const QString probe = onShare(u"gpx/gs-with_power_1.gpx"_s, u"probe.gpx"_s);
    stall();
    std::future<QByteArray> read = std::async(std::launch::async, [&] {
        QFile file(probe);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    });
    QCOMPARE(read.wait_for(std::chrono::milliseconds(300)), std::future_status::timeout);
    release();
    QVERIFY(!read.get().isEmpty());
}

void FilesStallTest::cleanup()
{
    release();
}

QString FilesStallTest::onShare(const QString &relative, const QString &name)
{
    const QString path = m_share + u'/' + name;
    QFile::remove(path);
    if (!QFile::copy(testing::corpusPath(relative), path))
        qFatal("cannot copy %s", qPrintable(relative));
    return path;
}

void FilesStallTest::aNewerFileSupersedesAStalledReading()
{
    const QString stalled = onShare(u"gpx/gs-with_tracks_and_segments.gpx"_s, u"stalled.gpx"_s);
    stall();
    FilesPageState state;
    state.openFile(stalled);
    QTest::qWait(200);
    QVERIFY(state.reading());

    state.openFile(testing::corpusPath(u"gpx/gs-with_power_1.gpx"_s));
    QTRY_VERIFY_WITH_TIMEOUT(!state.reading(), readLimit);
    QCOMPARE(state.fileName(), u"gs-with_power_1.gpx"_s);
    QVERIFY(state.errorText().isEmpty());

    // When the disk answers again, the superseded reading ends and changes
    // nothing.
    release();
    QTRY_VERIFY_WITH_TIMEOUT(!testing::openInThisProcess(stalled), readLimit);
    QTest::qWait(50);
    QCOMPARE(state.fileName(), u"gs-with_power_1.gpx"_s);
    QVERIFY(state.errorText().isEmpty());
    QVERIFY(!state.reading());
}

void FilesStallTest::aStoppedReadingEndsAfterThePieceUnderWay()
{
    // More than one piece: after the stalled one, no other is read.
    const QString large = onShare(u"fit/gc-MultiSport-2019-11-24.fit"_s, u"large.fit"_s);
    QVERIFY(QFileInfo(large).size() > 1024 * 1024);
    stall();
    std::atomic<bool> stop{false};
    std::future<void> reading = std::async(std::launch::async, [&] {
        (void)readActivityFile(large, u"large.fit"_s, stop);
    });
    QCOMPARE(reading.wait_for(std::chrono::milliseconds(200)), std::future_status::timeout);
    stop = true;
    release();
    QCOMPARE(reading.wait_for(std::chrono::milliseconds(readLimit)), std::future_status::ready);
    QVERIFY_THROWS_EXCEPTION(ReadingStopped, reading.get());
}

void FilesStallTest::theProcessEndsWithoutWaitingForAStalledReading()
{
    const QString stalled = onShare(u"gpx/gs-with_power_1.gpx"_s, u"stalled.gpx"_s);
    stall();
    QProcess process;
    // A reading that never ends leaves its thread behind by design.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"ASAN_OPTIONS"_s, environment.value(u"ASAN_OPTIONS"_s) + u":detect_leaks=0"_s);
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(KESTROWAN_STALLED_EXIT), {stalled});
    QVERIFY(process.waitForStarted());
    const bool ended = process.waitForFinished(10000);
    release();
    if (!ended)
        process.waitForFinished(readLimit);
    QVERIFY2(ended, "the process waited for the stalled reading");
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 0);
}

QTEST_GUILESS_MAIN(FilesStallTest)
#include "tst_files_stall.moc"
