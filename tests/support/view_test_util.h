#pragma once

// For the tests that load the real views in a window: the warning log they require empty, the
// application frame, the searches through the item tree, and the screenshots kept with
// TIRAVOND_SCREENSHOT_DIR.

#include "shell/navigator.h"

#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScreen>
#include <QStringList>
#include <QtTest>

namespace tiravond::test {

// Every warning printed while a view test runs; the tests require none.
struct WarningLog {
    static QStringList &lines()
    {
        static QStringList list;
        return list;
    }
    static inline QtMessageHandler previous = nullptr;

    static void collect(QtMsgType type, const QMessageLogContext &context, const QString &text)
    {
        if (type != QtDebugMsg && type != QtInfoMsg)
            lines() << text;
        if (previous)
            previous(type, context, text);
    }
    // After QTest's own handler, so warnings reach both (QTest still prints them).
    static void install() { previous = qInstallMessageHandler(&WarningLog::collect); }
    static void uninstall() { qInstallMessageHandler(previous); }
    static QString text() { return lines().join(QLatin1Char('\n')); }
};

// Loads the application frame (Main.qml) with `engine` over `navigator`, which becomes the
// QML singleton and times the screens' first frames in the window; null when it did not load.
inline QQuickWindow *openFrame(QQmlApplicationEngine &engine, Navigator &navigator)
{
    Navigator::setQmlInstance(&navigator);
    engine.load(QUrl(QStringLiteral("qrc:/Tiravond/App/Main.qml")));
    if (engine.rootObjects().isEmpty())
        return nullptr;
    auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().first());
    if (window)
        navigator.attachWindow(window);
    // Screenshots of a whole screen (1024x600, 4K): TIRAVOND_SCREENSHOT_FIT makes the frame
    // the size of the screen's available area, as the product's window opens on it.
    if (window && qEnvironmentVariableIsSet("TIRAVOND_SCREENSHOT_FIT") && window->screen())
        window->setGeometry(window->screen()->availableGeometry());
    return window;
}

// The visible item of that object name under `root` (pages are visual children of the stack
// only, so the item tree is searched).
inline QQuickItem *findShownIn(QQuickItem *root, const QString &name)
{
    for (QQuickItem *child : root->childItems()) {
        if (child->objectName() == name && child->isVisible())
            return child;
        if (QQuickItem *found = findShownIn(child, name))
            return found;
    }
    return nullptr;
}

inline QQuickItem *stackViewIn(QQuickItem *root)
{
    for (QQuickItem *child : root->childItems()) {
        if (child->inherits("QQuickStackView"))
            return child;
        if (QQuickItem *found = stackViewIn(child))
            return found;
    }
    return nullptr;
}

// The window's stack has ended its transition: a page pushed meanwhile would stay faded out,
// and the stack takes no pointer events while it moves.
inline void waitForStack(QQuickWindow *window)
{
    QQuickItem *stack = stackViewIn(window->contentItem());
    QVERIFY(stack);
    QTRY_VERIFY(!stack->property("busy").toBool());
}

// With TIRAVOND_SCREENSHOT_DIR set, saves the window there as `name` once transitions, images
// and focus animations have had `settleMs` to settle. TIRAVOND_SCREENSHOT_SIZE=WxH (in
// device-independent pixels) first gives the window that size, as on a screen of that size.
inline void grabScreenshot(QQuickWindow *window, const QString &name, int settleMs)
{
    const QString dir = qEnvironmentVariable("TIRAVOND_SCREENSHOT_DIR");
    if (dir.isEmpty())
        return;
    const QStringList size = qEnvironmentVariable("TIRAVOND_SCREENSHOT_SIZE").split(QLatin1Char('x'));
    if (size.size() == 2 && size[0].toInt() > 0 && size[1].toInt() > 0)
        window->resize(size[0].toInt(), size[1].toInt());
    QTest::qWait(settleMs);
    QVERIFY(window->grabWindow().save(dir + QLatin1Char('/') + name));
}

} // namespace tiravond::test
