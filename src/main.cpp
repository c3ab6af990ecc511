#include "app/app_services.h"
#include "app/app_window.h"
#include "core/platform/process_hardening.h"
#include "input/gamepad_input.h"
#include "shell/language.h"

#include <QGuiApplication>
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
    // 0. Before any secret is in memory: no core file of this process.
    tiravond::ProcessHardening::disableCoreDumps();

    // 1. The window toolkit.
    QGuiApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral(TIRAVOND_APP_ID));
    QCoreApplication::setApplicationVersion(QStringLiteral(TIRAVOND_VERSION));
#ifdef TIRAVOND_DESKTOP_ID
    // Lets the desktop give the window the installed entry's name and icon (Wayland app id).
    QGuiApplication::setDesktopFileName(QStringLiteral(TIRAVOND_DESKTOP_ID));
#endif
    // The chosen language (else the system's): its translation, locale and layout direction.
    tiravond::Language::instance()->apply(tiravond::Language::startLanguage());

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
    tiravond::AppWindow::prepareProcess();

    // 3. The application frame, starting with the splash screen. The store's key setting comes
    //    first: every page shares the one store.
    tiravond::AppServices::configureProcessStore();
    tiravond::AppWindow frame(tiravond::AppServices::forProduct());
    if (!frame.window())
        return 1;
    // 4. Game-pads: read on this event loop and sent to the focused window as the keys the
    //    screens already answer. Without SDL's controller support the client runs on without.
    tiravond::GamepadInput gamepads;
    return app.exec();
}
