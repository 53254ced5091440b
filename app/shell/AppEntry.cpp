#include "AppEntry.h"

#include <QCoreApplication>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QQmlApplicationEngine>
#include <QQmlExtensionPlugin>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QScreen>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTranslator>
#include <QtConcurrent/QtConcurrentRun>

Q_IMPORT_QML_PLUGIN(KestrowanStylePlugin)

namespace kestrowan {
namespace {

void useRussian()
{
    // Russian only: date names, number forms and the toolkit's own texts
    // (tooltips, menus, dialog buttons).
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    static bool installed = false;
    if (installed)
        return;
    auto *translator = new QTranslator(QCoreApplication::instance());
    if (translator->load(QLocale(QLocale::Russian), QStringLiteral("qt"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(translator);
    installed = true;
}

void loadFonts()
{
    static bool loaded = false;
    if (loaded)
        return;
    QFontDatabase::addApplicationFont(QStringLiteral(":/qt/qml/Kestrowan/shell/fonts/Oswald-Regular.ttf"));
    QFontDatabase::addApplicationFont(QStringLiteral(":/qt/qml/Kestrowan/shell/fonts/Oswald-Bold.ttf"));
    loaded = true;
}

// Qt Quick makes one texture atlas for the small images (our icons) and sizes
// it after the window: 2048 × 1024 pixels, 8 MB, for ours. The software
// renderer allocates and clears all of it just before the first frame, and on
// our machines fresh memory costs about 12 µs a page. The icons of every
// screen take a small part of 512 × 512. (Set before our worker starts, so
// that no thread of ours reads the environment while it changes.)
void useSmallTextureAtlas()
{
    if (!qEnvironmentVariableIsSet("QSG_ATLAS_WIDTH") && !qEnvironmentVariableIsSet("QSG_ATLAS_HEIGHT")) {
        qputenv("QSG_ATLAS_WIDTH", "512");
        qputenv("QSG_ATLAS_HEIGHT", "512");
    }
}

// The first section's first request loads the TLS backend and its default
// configuration, about 40 ms of the start here. A worker loads them while the QML
// is being created, so the user-interface thread finds them ready.
void prepareTls()
{
    static bool started = false;
    if (started)
        return;
    started = true;
    (void)QtConcurrent::run([] {
        if (QSslSocket::supportsSsl())
            (void)QSslConfiguration::defaultConfiguration();
    });
}

} // namespace

QQuickWindow *startApp(QQmlApplicationEngine &engine)
{
    useSmallTextureAtlas();
    prepareTls();
    useRussian();
    loadFonts();
    // The style is fixed for the process once the first QML engine has loaded it.
    const QString style = QStringLiteral("KestrowanStyle");
    if (QQuickStyle::name() != style)
        QQuickStyle::setStyle(style);
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    engine.load(QUrl(QStringLiteral("qrc:/qt/qml/Kestrowan/shell/KestrowanApp.qml")));
    const auto roots = engine.rootObjects();
    return roots.isEmpty() ? nullptr : qobject_cast<QQuickWindow *>(roots.constFirst());
}

} // namespace kestrowan

namespace kestrowan {

void placeMainWindow(QQuickWindow &window)
{
    window.resize(mainWindowSize);
    window.setMinimumSize(mainWindowMinimumSize);
    QScreen *screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
    const QRect available = screen->availableGeometry();
    window.setPosition(available.center() - QPoint(mainWindowSize.width() / 2, mainWindowSize.height() / 2)
                       + QPoint(1, 1));
}

} // namespace kestrowan
