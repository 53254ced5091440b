// The executable's command line, the files the desktop asks it to open, its
// open-file dialog and its font set-up.

#include "ActivityFileRequests.h"
#include "AppWindowHarness.h"
#include "CommandLine.h"
#include "DialogFilePicker.h"
#include "FilesPageState.h"
#include "FilesTestSupport.h"
#include "FontConfigWarmUp.h"
#include "LocalFileNames.h"
#include "TestPaths.h"

#include <QApplication>
#include <QCoroTask>
#include <QDir>
#include <QFileDialog>
#include <QFileOpenEvent>
#include <QFontDatabase>
#include <QProcess>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

using namespace kestrowan;
using namespace Qt::StringLiterals;

// Exercises the program's edges towards the desktop, from plain parsing up to live windows.
// Command lines are first parsed in-process, then given to the built executable, whose exit code
// and output are checked. File-open events are sent to the application object and followed through
// ActivityFileRequests into the window's Files screen. The file dialog and the font warm-up are
// tested on their own objects. The event, dialog and font tests need the application object that
// QTEST_MAIN creates.
Q_DECLARE_METATYPE(CommandLine::Action)

class HostTest : public QObject {
    Q_OBJECT
private slots:
    void commandLine_data();
    void commandLine();
    void fileNamesKeepTheirBytes_data();
    void fileNamesKeepTheirBytes();
    void programAnswersItsOptions_data();
    void programAnswersItsOptions();
    void fileOpenEventsOpenOnTheFilesScreen();
    void fileDialogIsModalToTheWindow();
    void fontConfigWarmUpEndsItsThread();
};

void HostTest::commandLine_data()
{
    using Action = CommandLine::Action;
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<Action>("action");
    QTest::addColumn<QString>("file");
    QTest::newRow("nothing") << QStringList{} << Action::Run << QString();
    QTest::newRow("a file") << QStringList{u"ride.fit"_s} << Action::Run << u"ride.fit"_s;
    QTest::newRow("--help") << QStringList{u"--help"_s} << Action::Help << QString();
    QTest::newRow("--version") << QStringList{u"--version"_s} << Action::Version << QString();
    // Help wins over a file named before it, and the file is dropped from the result.
    QTest::newRow("--help after a file") << QStringList{u"ride.fit"_s, u"--help"_s} << Action::Help << QString();
    // After "--" everything is a name, so a file that begins with a dash can still be opened.
    QTest::newRow("a file after --") << QStringList{u"--"_s, u"-ride.fit"_s} << Action::Run << u"-ride.fit"_s;
    QTest::newRow("--help after --") << QStringList{u"--"_s, u"--help"_s} << Action::Run << u"--help"_s;
    QTest::newRow("an unknown option") << QStringList{u"--open"_s, u"ride.fit"_s} << Action::UsageError << QString();
    QTest::newRow("a short option") << QStringList{u"-h"_s} << Action::UsageError << QString();
    QTest::newRow("a lone dash") << QStringList{u"-"_s} << Action::UsageError << QString();
    // Qt's own options are refused like other unknown ones, and the word after the option is not
    // mistaken for a file to open.
    QTest::newRow("a Qt option") << QStringList{u"-platform"_s, u"offscreen"_s} << Action::UsageError << QString();
    QTest::newRow("two files") << QStringList{u"a.fit"_s, u"b.gpx"_s} << Action::UsageError << QString();
    // One empty argument is not the same as no argument: the first is a usage error, the second
    // starts the program without a file.
    QTest::newRow("an empty name") << QStringList{QString()} << Action::UsageError << QString();
}

void HostTest::commandLine()
{
    QFETCH(QStringList, arguments);
    QFETCH(CommandLine::Action, action);
    QFETCH(QString, file);
    const CommandLine command = parseCommandLine(arguments);
    QCOMPARE(command.action, action);
    QCOMPARE(command.file, file);
    // The error text must be present exactly when the action is a usage error, so a caller can
    // rely on either of them.
    QCOMPARE(command.error.isEmpty(), action != CommandLine::Action::UsageError);
}

// The second column says whether the bytes are valid UTF-8. Every row must come back byte for
// byte; the valid ones must also match Qt's own decoding, so ordinary names stay readable text.
void HostTest::fileNamesKeepTheirBytes_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("utf8");
    QTest::newRow("ASCII") << QByteArray("/tmp/ride.fit") << true;
    QTest::newRow("Cyrillic") << QByteArray("/tmp/\xd0\xb7\xd0\xb0\xd0\xb5\xd0\xb7\xd0\xb4.gpx") << true;
    QTest::newRow("four bytes") << QByteArray("/tmp/\xf0\x9f\x9a\xb2.gpx") << true;
    QTest::newRow("Latin-1") << QByteArray("/tmp/caf\xe9.gpx") << false;
    // Broken in two places: a lead byte followed by a dot, and a sequence that stops at the end of
    // the name.
    QTest::newRow("a sequence cut short") << QByteArray("/tmp/\xd0.gpx\xe2\x82") << false;
    QTest::newRow("an overlong slash") << QByteArray("/tmp/\xc0\xaf.gpx") << false;
    QTest::newRow("a surrogate in UTF-8") << QByteArray("/tmp/\xed\xa0\x80.gpx") << false;
    // The valid character in front checks that the stray byte is found and kept on its own,
    // without disturbing what precedes it.
    QTest::newRow("four bytes, then a stray byte") << QByteArray("\xf0\x9f\x9a\xb2\x80.fit") << false;
    // Valid UTF-8 excludes surrogates, so these three bytes are not a character. They must come
    // back as three bytes and not be folded into the single byte they resemble in escaped form.
    QTest::newRow("bytes like an escaped one in UTF-8") << QByteArray("\xed\xb3\xa9.fit") << false;
}

void HostTest::fileNamesKeepTheirBytes()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, utf8);
    // As the process gets them: the name comes out of the command line with
    // every byte kept.
    const char *argv[] = {"kestrowan", bytes.constData()};
    const CommandLine command = parseCommandLine(commandLineArguments(2, argv));
    QCOMPARE(command.action, CommandLine::Action::Run);
    // localFileName has to undo what commandLineArguments did. This is the check that matters for
    // names that are not valid UTF-8, since those have no decoded text to compare with.
    QCOMPARE(localFileName(command.file), bytes);
    if (utf8)
        QCOMPARE(command.file, QString::fromUtf8(bytes));
}

// The last two columns are not full outputs: the standard output must start with its text and the
// standard error must contain its text. An empty cell is stricter and demands that the stream is
// empty.
void HostTest::programAnswersItsOptions_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("err");
    QTest::newRow("--help") << QStringList{u"--help"_s} << 0 << u"Использование: kestrowan [ФАЙЛ]"_s << QString();
    // The macro is joined to its neighbours at compile time, so it has to be a plain string
    // literal. The line break is part of the expected text.
    QTest::newRow("--version") << QStringList{u"--version"_s} << 0 << u"kestrowan " KESTROWAN_VERSION "\n"_s
                               << QString();
    QTest::newRow("unknown option") << QStringList{u"--frobnicate"_s} << 2 << QString()
                                    << u"kestrowan: неизвестный параметр «--frobnicate»"_s;
    QTest::newRow("two files") << QStringList{u"a.fit"_s, u"b.fit"_s} << 2 << QString() << u"лишний аргумент"_s;
}

void HostTest::programAnswersItsOptions()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, out);
    QFETCH(QString, err);
    // No display: answering these must not need one, nor open a window.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(u"DISPLAY"_s);
    environment.remove(u"WAYLAND_DISPLAY"_s);
    // Naming the X11 platform while no display is set means that a process which tried to start
    // its graphical side would abort, which the exit checks below would report.
    environment.insert(u"QT_QPA_PLATFORM"_s, u"xcb"_s);
    QProcess program;
    program.setProcessEnvironment(environment);
    program.start(kestrowan::testing::appProgram(), arguments);
    // Also fails if the program could not be started at all, so a wrong path shows up here and not
    // as a wrong exit code.
    QVERIFY(program.waitForFinished(30000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), exitCode);
    const QString standardOut = QString::fromLocal8Bit(program.readAllStandardOutput());
    const QString standardError = QString::fromLocal8Bit(program.readAllStandardError());
    if (out.isEmpty())
        QVERIFY2(standardOut.isEmpty(), qPrintable(standardOut));
    else
        QVERIFY2(standardOut.startsWith(out), qPrintable(standardOut));
    if (err.isEmpty())
        QVERIFY2(standardError.isEmpty(), qPrintable(standardError));
    else
        QVERIFY2(standardError.contains(err), qPrintable(standardError));
}

// What Finder's "Open With" and a drop on the Dock icon send: an event to the
// application object. One that comes before the window waits for it (the
// newest of them); one that comes while a file is being read supersedes it, as
// a drop on the window does.
void HostTest::fileOpenEventsOpenOnTheFilesScreen()
{
    // The two recordings live outside the repository, so a checkout without them skips this test
    // instead of failing.
    if (!testing::hasCorpus())
        QSKIP("the activity file corpus is not beside the repository");
    const QString first = testing::corpusPath(u"fit/gc-MultiSport-2019-11-24.fit"_s);
    const QString second = testing::corpusPath(u"gpx/gc-1292585194-20906.gpx"_s);
    // sendEvent delivers before it returns, so the event can live on the stack and the counts can
    // be checked right after the call.
    const auto sendFileOpen = [](const QString &path) {
        QFileOpenEvent event(path);
        QCoreApplication::sendEvent(QCoreApplication::instance(), &event);
    };

    // Has to exist before the first event is sent, because it is what holds the request until
    // there is a window.
    ActivityFileRequests requests;
    QSignalSpy delivered(&requests, &ActivityFileRequests::delivered);
    // Sent in reverse of their names: the later request replaces the earlier, so "first" is the
    // one left pending and the first to be delivered.
    sendFileOpen(second);
    sendFileOpen(first);
    QCOMPARE(requests.pending(), first);

    testing::AppWindowHarness app;
    // The Files screen does not exist yet, so its appearance below is the work of the delivery.
    QCOMPARE(app.find(u"FilesPage"_s), nullptr);
    requests.deliverTo(app.window());
    // One delivery for two requests: the replaced one is gone, not queued behind the newer.
    QCOMPARE(delivered.size(), 1);
    QCOMPARE(delivered.at(0), (QVariantList{first, true}));
    QVERIFY(requests.pending().isEmpty());
    QTRY_VERIFY(app.findVisible(u"FilesPage"_s));
    auto *state = app.find(u"FilesPage"_s)->property("pageState").value<FilesPageState *>();
    // The next step is meaningful only while the first file is still being read, hence a check
    // without waiting.
    QVERIFY(state->reading());

    sendFileOpen(second);
    QCOMPARE(delivered.size(), 2);
    QCOMPARE(delivered.at(1), (QVariantList{second, true}));
    QTRY_VERIFY_WITH_TIMEOUT(!state->reading(), 30000);
    QCOMPARE(state->fileName(), u"gc-1292585194-20906.gpx"_s);

    // Once nothing is read, the next one opens, also from another section; a
    // path given relative to the working directory (the command line's) is
    // read from there.
    app.window()->findChild<QObject *>(u"shellState"_s)->setProperty("currentSection", 0);
    QTRY_VERIFY(!app.findVisible(u"FilesPage"_s));
    // The working directory belongs to the whole process, so it is changed for this one call and
    // put back at once. The delivered path must already be absolute, or it would point to the
    // wrong place afterwards.
    const QString workingDirectory = QDir::currentPath();
    QVERIFY(QDir::setCurrent(QFileInfo(first).absolutePath()));
    requests.request(QFileInfo(first).fileName());
    QDir::setCurrent(workingDirectory);
    QCOMPARE(delivered.size(), 3);
    QCOMPARE(delivered.at(2), (QVariantList{first, true}));
    QTRY_VERIFY(app.findVisible(u"FilesPage"_s));
    // The state object was fetched before the section changed, so this also relies on the same
    // object serving the screen when it is shown again.
    QTRY_VERIFY_WITH_TIMEOUT(!state->reading(), 30000);
    QCOMPARE(state->fileName(), u"gc-MultiSport-2019-11-24.fit"_s);
    QVERIFY(state->errorText().isEmpty());
}

void HostTest::fileDialogIsModalToTheWindow()
{
    QQuickWindow window;
    window.resize(400, 300);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    DialogFilePicker picker(&window);
    // The task has to be kept until the dialog is closed, since its result is collected at the
    // end.
    QCoro::Task<std::optional<QString>> picking = picker.pickFile(u"Тренировка FIT / GPX"_s, {u"fit"_s, u"gpx"_s});
    // The picker does not hand out its dialog here, so the test looks for a visible one among the
    // application's top-level widgets.
    const auto shownDialog = [] {
        for (QWidget *widget : QApplication::topLevelWidgets())
            if (auto *dialog = qobject_cast<QFileDialog *>(widget); dialog && dialog->isVisible())
                return dialog;
        return static_cast<QFileDialog *>(nullptr);
    };
    QFileDialog *dialog = nullptr;
    // The assignment is the condition: it is repeated until a dialog is found, which leaves the
    // pointer set for the checks below.
    QTRY_VERIFY((dialog = shownDialog()));
    QCOMPARE(dialog->windowModality(), Qt::WindowModal);
    QVERIFY(dialog->windowHandle());
    // The parent is a Qt Quick window and not a widget, so the tie between the two can be seen
    // only on the dialog's native window handle.
    QCOMPARE(dialog->windowHandle()->transientParent(), &window);
    QVERIFY(dialog->nameFilters().constFirst().startsWith(u"Тренировка FIT / GPX (*.fit *.gpx)"_s));
    // Cancelling must complete the task with no name, so the waiting code goes on instead of
    // hanging.
    dialog->reject();
    QCOMPARE(QCoro::waitFor(std::move(picking)), std::optional<QString>());
}

// The warm-up's thread is joined however it ends (a std::thread left joinable
// would end the process), and the toolkit still finds the system's fonts.
void HostTest::fontConfigWarmUpEndsItsThread()
{
    { FontConfigWarmUp leftAlone; }
    FontConfigWarmUp waitedFor;
    waitedFor.wait();
    // Joining a std::thread twice is an error, so a repeated wait has to notice that the thread is
    // already joined.
    waitedFor.wait();
    // Needs DejaVu Sans installed on the machine; on failure the message lists the families that
    // were found.
    QVERIFY2(QFontDatabase::families().contains(u"DejaVu Sans"_s), qPrintable(QFontDatabase::families().join(u", "_s)));
}

QTEST_MAIN(HostTest)
#include "tst_host.moc"
