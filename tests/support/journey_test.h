#pragma once

// The base of the journey tests: the demo build's window (its frame, screens and services, the
// real media engine) against the demo provider, driven only by key events sent to the window;
// and their main(), which gives each run a home of its own. The including target defines
// TIRAVOND_DEMO_PROVIDER (see demo_provider_process.h).

#include "app/app_services.h"
#include "app/app_window.h"
#include "app/home_screen.h"
#include "app/login_screen.h"

#include "support/demo_provider_process.h"

#include <QGuiApplication>
#include <QLocale>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QtTest>

#include <clocale>
#include <memory>

namespace tiravond::test {

// Network steps (sign-in, a section refresh, the first frames of a clip) on a busy machine.
inline constexpr int kNetworkMs = 20000;
inline constexpr int kUiMs = 5000;

class JourneyTest : public QObject {
protected:
    std::unique_ptr<ProviderProcess> m_provider;
    std::unique_ptr<AppWindow> m_app;
    QQuickWindow *m_window = nullptr;
    bool m_failed = false;

    // Starts the provider with `arguments` and opens the demo build's window on it, active.
    void openWindow(const QStringList &arguments)
    {
        m_provider = std::make_unique<ProviderProcess>(arguments);
        QVERIFY2(m_provider->started(), qPrintable(m_provider->output()));
        // The demo build's services, pointed at this provider's port.
        auto services = std::make_shared<AppServices>(*AppServices::forProduct());
        services->resolvePortalUrl = m_provider->baseUrl() + QStringLiteral("/api/resolve-portal.php");
        m_app = std::make_unique<AppWindow>(services);
        m_window = m_app->window();
        QVERIFY(m_window);
        m_window->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(m_window));
    }
    void closeWindow()
    {
        m_app.reset();
        m_provider.reset();
    }
    // The steps build on each other: after a failed one the rest are skipped.
    void skipAfterFailure()
    {
        if (m_failed)
            QSKIP("an earlier step failed");
    }

    Screen *top() const { return m_app->navigator().top(); }
    template<typename S>
    S *topAs() const
    {
        return qobject_cast<S *>(top());
    }

    QQuickItem *focused() const { return m_window->activeFocusItem(); }

    // The focused item or the nearest enclosing item named `name`; null when there is none.
    QQuickItem *focusWithin(const QString &name) const
    {
        for (QQuickItem *item = focused(); item; item = item->parentItem()) {
            if (item->objectName() == name)
                return item;
        }
        return nullptr;
    }

    // The named items from the focused one outwards, for failure messages.
    QString focusPath() const
    {
        QStringList names;
        for (QQuickItem *item = focused(); item; item = item->parentItem()) {
            if (!item->objectName().isEmpty())
                names << item->objectName();
        }
        return focused() ? QStringLiteral("focus: ") + names.join(u" < ") + QStringLiteral(" (")
                + QString::fromLatin1(focused()->metaObject()->className()) + u')'
                         : QStringLiteral("focus: none");
    }

    void press(Qt::Key key, int times = 1)
    {
        for (int i = 0; i < times; ++i)
            QTest::keyClick(m_window, key);
    }
    void type(const QString &text)
    {
        for (const QChar c : text)
            QTest::keyClick(m_window, c.toLatin1());
    }

    // From the sign-in screen to the home screen by keys, with the demo account: the fields
    // and the button in the order Tab and Down reach them, then the cards once they take
    // activations (the refresh markers are read just after the first frame; an Enter before
    // that is dropped).
    void signInByKeys()
    {
        QTRY_VERIFY_WITH_TIMEOUT(topAs<LoginScreen>(), kUiMs);
        QTRY_VERIFY2_WITH_TIMEOUT(focusWithin(QStringLiteral("usernameField")), qPrintable(focusPath()), kUiMs);
        type(kUser);
        press(Qt::Key_Tab);
        QVERIFY2(focusWithin(QStringLiteral("passwordField")), qPrintable(focusPath()));
        type(kPassword);
        press(Qt::Key_Down);
        QVERIFY2(focusWithin(QStringLiteral("loginButton")), qPrintable(focusPath()));
        press(Qt::Key_Return);

        QTRY_VERIFY_WITH_TIMEOUT(topAs<HomeScreen>(), kNetworkMs);
        QTRY_VERIFY2_WITH_TIMEOUT(focusWithin(QStringLiteral("card0")), qPrintable(focusPath()), kUiMs);
        QTRY_VERIFY_WITH_TIMEOUT(topAs<HomeScreen>()->reloadStateLoaded(), kUiMs);
    }
};

// A journey test's main: the store, its key file, the catalog cache, downloads and the image
// cache stay out of the user's folders, in a home of the run's own.
template<typename Test>
int runJourney(int argc, char *argv[], const char *applicationName)
{
    QTemporaryDir home;
    if (!home.isValid())
        return 1;
    qputenv("HOME", home.path().toUtf8());
    for (const char *variable : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"})
        qputenv(variable, (home.path() + u'/' + QLatin1String(variable)).toUtf8());

    QGuiApplication app(argc, argv);
    QCoreApplication::setApplicationName(QString::fromLatin1(applicationName));
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    std::setlocale(LC_NUMERIC, "C");
    AppWindow::prepareProcess();
    AppServices::configureProcessStore();
    Test test;
    return QTest::qExec(&test, argc, argv);
}

} // namespace tiravond::test
