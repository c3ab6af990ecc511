#pragma once

#include "player_fixture.h"
#include "support/view_test_util.h"

#include "browse/provider_images.h"

#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>

namespace tiravond::test {

// The application frame (Main.qml) over a player fixture's navigator, with a plain page at
// the bottom of the stack for the player to open above.
struct PlayerWindow {
    PlayerFixture &fixture;
    std::unique_ptr<QQmlApplicationEngine> engine = std::make_unique<QQmlApplicationEngine>();
    QQuickWindow *window = nullptr;
    QPointer<Screen> base;

    // Once per process, before the first window.
    static void prepare() { QQuickStyle::setStyle(QStringLiteral("Basic")); }

    explicit PlayerWindow(PlayerFixture &f) : fixture(f)
    {
        ProviderImages::install(*engine);
        window = openFrame(*engine, *f.navigator);
        if (!window)
            return;
        base = new Screen(QUrl(QStringLiteral("qrc:/test/BasePage.qml")));
        f.navigator->clearAndShow(base);
    }

    // Ready once the window is exposed and the base page is drawn.
    bool ready() const
    {
        return window && QTest::qWaitForWindowExposed(window)
               && QTest::qWaitFor([this] { return find(QStringLiteral("basePage")) != nullptr; });
    }

    // The visible item of that object name (pages are visual children of the stack only).
    QQuickItem *find(const QString &name) const { return window ? findShownIn(window->contentItem(), name) : nullptr; }
};

} // namespace tiravond::test
