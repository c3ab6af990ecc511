#include "app/app_window.h"

#include "app/close_guard.h"
#include "app/splash_screen.h"
#include "app/window_placement.h"
#include "browse/provider_images.h"
#include "shell/language.h"

#include "core/guarded_task.h"

#include <QQuickStyle>

namespace tiravond {

void AppWindow::prepareProcess()
{
    // No shader cache files: a program binary half-written on a full disk would be read at
    // every later start, and compiling the few shaders at start costs little. (Compiled QML
    // caches are written whole or not at all, so they stay.)
    QCoreApplication::setAttribute(Qt::AA_DisableShaderDiskCache);
    // Mesa's software renderer maps its shader cache file and dies of SIGBUS when a write into
    // it finds the disk full, at every start: its cache is off as well.
    for (const char *name : {"MESA_SHADER_CACHE_DISABLE", "MESA_GLSL_CACHE_DISABLE"}) {
        if (!qEnvironmentVariableIsSet(name))
            qputenv(name, "true");
    }
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QQuickStyle::setStyle(QStringLiteral("Basic"));
}

AppWindow::AppWindow(Services services)
{
    Navigator::setQmlInstance(&m_navigator);
    ProviderImages::install(m_engine);
    Language::instance()->setEngine(&m_engine);
    m_engine.load(QUrl(QStringLiteral("qrc:/Tiravond/App/Main.qml")));
    if (!m_engine.rootObjects().isEmpty())
        m_window = qobject_cast<QQuickWindow *>(m_engine.rootObjects().constFirst());
    if (!m_window)
        return;
    m_navigator.attachWindow(m_window);
    new CloseGuard(m_window, &m_navigator, services->browse ? services->browse->downloads : nullptr);
    auto *placement = new WindowPlacement(m_window, services->store);
    startGuarded(placement->restore(), placement, ignoreFailure("Restoring the window's place"));
    m_navigator.clearAndShow(new SplashScreen(std::move(services)));
}

} // namespace tiravond
