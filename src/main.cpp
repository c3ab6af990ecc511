#include "app/app_services.h"
#include "app/gamepad_input.h"
#include "app/navigator.h"
#include "app/splash_screen.h"
#include "browse/image_cache.h"

#include <QGuiApplication>
#include <QLocale>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTextStream>
#include <QtQml/qqmlextensionplugin.h>

#include <mpv/client.h>

#include <clocale>

Q_IMPORT_QML_PLUGIN(Tiravond_ShellPlugin)
Q_IMPORT_QML_PLUGIN(Tiravond_AppPlugin)
Q_IMPORT_QML_PLUGIN(Tiravond_StylePlugin)
Q_IMPORT_QML_PLUGIN(Tiravond_BrowsePlugin)
Q_IMPORT_QML_PLUGIN(Tiravond_PlayerPlugin)

int main(int argc, char *argv[])
{
    // 1. The window toolkit.
    QGuiApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral(TIRAVOND_APP_ID));
    QCoreApplication::setApplicationVersion(QStringLiteral(TIRAVOND_VERSION));
#ifdef TIRAVOND_DESKTOP_ID
    // Lets the desktop give the window the installed entry's name and icon (Wayland app id).
    QGuiApplication::setDesktopFileName(QStringLiteral(TIRAVOND_DESKTOP_ID));
#endif
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));

    // 2. The media engine, once for the process: libmpv needs the C numeric locale (Qt has
    //    just set the user's), and must answer before any screen exists. Players create
    //    their own handles later.
    std::setlocale(LC_NUMERIC, "C");
    if (mpv_handle *probe = mpv_create()) {
        mpv_destroy(probe);
    } else {
        QTextStream(stderr) << "TIRAVOND: the media engine (libmpv) could not be started\n";
        return 1;
    }
    // Video is drawn through mpv's OpenGL render interface.
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QQuickStyle::setStyle(QStringLiteral("Basic"));

    // 3. The application frame, starting with the splash screen. The store's key setting comes
    //    first: every page shares the one store.
    tiravond::AppServices::configureProcessStore();
    tiravond::Navigator navigator(nullptr);
    tiravond::Navigator::setQmlInstance(&navigator);
    // Posters and logos: one disk cache for the process; outlives the engine.
    tiravond::ImageCacheFactory imageCache;
    QQmlApplicationEngine engine;
    engine.setNetworkAccessManagerFactory(&imageCache);
    engine.load(QUrl(QStringLiteral("qrc:/Tiravond/App/Main.qml")));
    auto *window = engine.rootObjects().isEmpty() ? nullptr : qobject_cast<QQuickWindow *>(engine.rootObjects().first());
    if (!window)
        return 1;
    navigator.attachWindow(window);
    navigator.clearAndShow(new tiravond::SplashScreen(tiravond::AppServices::forProduct()));
    // 4. Game-pads: read on this event loop and sent to the focused window as the keys the
    //    screens already answer. Without SDL's controller support the client runs on without.
    tiravond::GamepadInput gamepads;
    return app.exec();
}
