// Real files from many devices (the shared corpus beside the repository, when
// it is there): every file gives a summary or the failure its name announces,
// and none crashes. The files are read where they are, never copied here.

#include "ActivityTestSupport.h"
#include "TestPaths.h"

#include <QDir>
#include <QtTest>

using namespace kestrowan;
using namespace kestrowan::testing;

namespace {

QString corpusDir() { return kestrowan::testing::sourceDir() + QStringLiteral("/../shared/corpus"); }

enum class Expect { Summary, Format, Other };

// What each file's name (and the corpus notes) says it is. Files not named
// here must give a summary.
struct Expectation {
    const char *file;
    Expect kind;
    const char *message; // for Format
};

const Expectation expectations[] = {
    // Broken FIT files: the decoder refuses them.
    {"fit/gb-lezyne_super_gps-garmin_fit-sample-bad-endian.fit", Expect::Other, nullptr},
    {"fit/pf-activity-activity-filecrc.fit", Expect::Other, nullptr},
    {"fit/pf-activity-filecrc.fit", Expect::Other, nullptr},
    {"fit/pf-activity-settings-corruptheader.fit", Expect::Other, nullptr},
    {"fit/pf-activity-settings-nodata.fit", Expect::Other, nullptr},
    {"fit/pf-activity-unexpected-eof.fit", Expect::Other, nullptr},
    {"fit/pf-nick.fit", Expect::Other, nullptr},
    {"fit/pf-strava-android-app-201.10-b1218918.fit", Expect::Other, nullptr},
    {"fit/syn-14-bytes-no-crc.fit", Expect::Other, nullptr},
    {"fit/syn-bad-crc.fit", Expect::Other, nullptr},
    {"fit/syn-bad-header-crc.fit", Expect::Other, nullptr},
    {"fit/syn-data-size-zero.fit", Expect::Other, nullptr},
    {"fit/syn-header16.fit", Expect::Other, nullptr},
    {"fit/syn-trailing-garbage.fit", Expect::Other, nullptr},
    {"fit/syn-truncated.fit", Expect::Other, nullptr},
    {"fit/syn-undefined-local.fit", Expect::Other, nullptr},
    // FIT files without activity records.
    {"fit/pf-DeveloperData.fit", Expect::Format, "В FIT нет записей активности."},
    {"fit/pf-MonitoringFile.fit", Expect::Format, "В FIT нет записей активности."},
    {"fit/pf-nametest.FIT", Expect::Format, "В FIT нет записей активности."},
    {"fit/syn-header-only.fit", Expect::Format, "В FIT нет записей активности."},
    {"fit/syn-hr-cad-only.fit", Expect::Format, "В FIT нет записей активности."},
    {"fit/syn-13-bytes.fit", Expect::Format, "Это не FIT-файл."},
    {"fit/syn-sig-lowercase.fit", Expect::Format, "Это не FIT-файл."},
    {"fit/syn-empty.fit", Expect::Format, "Файл пустой или больше 32 МБ."},
    {"fit/syn-wrong-ext.fit.txt", Expect::Format, "Выберите файл .fit или .gpx."},
    // GPX files that are not usable tracks.
    {"gpx/gb-empty.gpx", Expect::Format, "В GPX нет корректных точек маршрута."},
    {"gpx/gc-MetadataOnly.gpx", Expect::Format, "В GPX нет корректных точек маршрута."},
    {"gpx/gp-unicode_with_bom.gpx", Expect::Format, "В GPX нет корректных точек маршрута."},
    {"gpx/syn-all-points-invalid.gpx", Expect::Format, "В GPX нет корректных точек маршрута."},
    {"gpx/syn-kml-root.gpx", Expect::Format, "Это не GPX-файл."},
    {"gpx/syn-empty.gpx", Expect::Format, "Файл пустой или больше 32 МБ."},
    // Not UTF-8 or not well-formed: the reader's own message.
    {"gpx/syn-bad-utf8.gpx", Expect::Format, nullptr},
    {"gpx/syn-latin1-declared.gpx", Expect::Format, nullptr},
    {"gpx/syn-utf16.gpx", Expect::Format, nullptr},
    {"gpx/syn-malformed.gpx", Expect::Format, nullptr},
    {"gpx/syn-two-roots.gpx", Expect::Format, nullptr},
    {"gpx/syn-undefined-entity.gpx", Expect::Format, nullptr},
};

} // namespace

class ActivityCorpusTest : public QObject {
    Q_OBJECT

private slots:
    void file_data()
    {
        QTest::addColumn<QString>("path");
        if (!QDir(corpusDir()).exists())
            QSKIP("no corpus beside the repository");
        const QDir root(corpusDir());
        for (const char *sub : {"fit", "gpx"}) {
            const QDir dir(root.filePath(sub));
            for (const QString &name : dir.entryList(QDir::Files, QDir::Name))
                QTest::newRow(qPrintable(QString::fromLatin1(sub) + u'/' + name)) << QString::fromLatin1(sub) + u'/' + name;
        }
    }
    void file()
    {
        QFETCH(QString, path);
        QFile f(QDir(corpusDir()).filePath(path));
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        const Outcome o = parse(QFileInfo(path).fileName().toStdString(), std::string_view(bytes.constData(), bytes.size()));

        const Expectation *expected = nullptr;
        for (const Expectation &e : expectations)
            if (path == QLatin1String(e.file))
                expected = &e;

        if (!expected) {
            VERIFY_SUMMARY(o);
            const ActivitySummary &s = *o.summary;
            QVERIFY(!s.points->empty() || !s.powers->empty() || s.elapsed);
            for (const TrackPoint &p : *s.points)
                QVERIFY(validPosition(p.latitude, p.longitude));
            for (double w : *s.powers)
                QVERIFY(std::isfinite(w) && w >= 0);
            if (s.distanceKm)
                QVERIFY(std::isfinite(*s.distanceKm) && *s.distanceKm >= 0);
            return;
        }
        switch (expected->kind) {
        case Expect::Other:
            VERIFY_OTHER_ERROR(o);
            break;
        case Expect::Format:
            QVERIFY2(o.formatError.has_value(), qPrintable(describe(o)));
            if (expected->message)
                QCOMPARE(QString::fromStdString(*o.formatError), QString::fromUtf8(expected->message));
            else
                QVERIFY2(o.formatError->starts_with("Ошибка "), o.formatError->c_str());
            break;
        case Expect::Summary:
            break;
        }
    }

    // Figures of a few files that show a rule at work on real data.
    void figures_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("points");
        QTest::addColumn<int>("powers");
        QTest::addColumn<qint64>("elapsedSeconds");
        if (!QDir(corpusDir()).exists())
            QSKIP("no corpus beside the repository");
        // Power recorded only as a developer field of a Stryd pod.
        QTest::newRow("developer power") << "fit/gc-Fr955v19.28andStryd.fit" << 3114 << 3118 << qint64(3117);
        // Every record timed by a compressed-timestamp header.
        QTest::newRow("compressed timestamps") << "fit/pf-antfs-dump.63.fit" << 0 << 0 << qint64(3425);
        // A trainer ride: power and time, no position.
        QTest::newRow("indoor trainer") << "fit/pf-sample-activity-indoor-trainer.fit" << 0 << 2222 << qint64(2263);
        // Four files chained in one.
        QTest::newRow("chained files") << "fit/pf-sample_mulitple_header.fit" << 1462 << 0 << qint64(9491);
        // Strava export with power on every point.
        QTest::newRow("GPX power") << "gpx/sl-6909869014.gpx" << 3790 << 3790 << qint64(3789);
        // The first trkseg is empty, so the points are in segment 1.
        QTest::newRow("empty first segment") << "gpx/gp-track-with-empty-segment.gpx" << 9 << 0 << qint64(76);
    }
    void figures()
    {
        QFETCH(QString, path);
        QFETCH(int, points);
        QFETCH(int, powers);
        QFETCH(qint64, elapsedSeconds);
        QFile f(QDir(corpusDir()).filePath(path));
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        const Outcome o = parse(QFileInfo(path).fileName().toStdString(), std::string_view(bytes.constData(), bytes.size()));
        VERIFY_SUMMARY(o);
        QCOMPARE(int(o.summary->points->size()), points);
        QCOMPARE(int(o.summary->powers->size()), powers);
        QVERIFY(o.summary->elapsed);
        QCOMPARE(qint64(std::chrono::duration_cast<std::chrono::seconds>(*o.summary->elapsed).count()), elapsedSeconds);
    }
};

QTEST_APPLESS_MAIN(ActivityCorpusTest)
#include "tst_activitycorpus.moc"
