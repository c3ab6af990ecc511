#include "app/app_window.h"

#include "app/splash_screen.h"
#include "browse/provider_images.h"

#include <QQuickStyle>

namespace tiravond {

void AppWindow::prepareProcess()
{
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QQuickStyle::setStyle(QStringLiteral("Basic"));
}

AppWindow::AppWindow(Services services)
{
    Navigator::setQmlInstance(&m_navigator);
    ProviderImages::install(m_engine);
    m_engine.load(QUrl(QStringLiteral("qrc:/Tiravond/App/Main.qml")));
    if (!m_engine.rootObjects().isEmpty())
        m_window = qobject_cast<QQuickWindow *>(m_engine.rootObjects().constFirst());
    if (!m_window)
        return;
    m_navigator.attachWindow(m_window);
    m_navigator.clearAndShow(new SplashScreen(std::move(services)));
}

} // namespace tiravond
