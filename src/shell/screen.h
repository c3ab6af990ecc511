#pragma once

#include "core/guarded_task.h"

#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

namespace tiravond {

class Navigator;

// Base of every screen view-model. A screen is "shown" while it is on a navigator's stack;
// coroutines of a screen check that (through a QPointer to the screen) after every wait
// before they touch state, navigate or show a message. The QML file named by qmlView draws
// the screen and receives it in its "vm" property.
class Screen : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Screens are created by view-models in C++")
    Q_PROPERTY(QUrl qmlView READ qmlView CONSTANT)
    Q_PROPERTY(bool shown READ isShown NOTIFY shownChanged)
    Q_PROPERTY(bool topmost READ isTopmost NOTIFY topmostChanged)
public:
    explicit Screen(QUrl qmlView, QObject *parent = nullptr);
    ~Screen() override;

    QUrl qmlView() const { return m_qmlView; }
    bool isShown() const { return m_navigator != nullptr; }
    bool isTopmost() const;
    // The navigator holding this screen; null when it is not shown.
    Navigator *navigator() const { return m_navigator; }

    // Removes this screen (and any screen above it) from the stack.
    Q_INVOKABLE void close();

signals:
    void shownChanged();
    void topmostChanged();
    // The screen left the stack; the navigator deletes it a little later.
    void closed();

protected:
    // Called once, after the first frame drawn with this screen on the stack (or on the next
    // turn of the event loop when no window is attached, as in tests).
    virtual void afterFirstFrame() {}

private:
    friend class Navigator;
    QUrl m_qmlView;
    QPointer<Navigator> m_navigator;
    bool m_wasTopmost = false;
    bool m_firstFrameDone = false;
};

// True while `self` still exists and is on a navigator's stack: the check after every wait.
template<typename S>
bool stillShown(const QPointer<S> &self)
{
    return self && self->isShown();
}

// The message bar's text when an action failed in a way its screen has no text for.
inline constexpr const char *kActionFailed = QT_TRANSLATE_NOOP("tiravond", "Something went wrong. Please try again.");

// For startGuarded from a screen's invokables and slots: what escapes is warned about, naming
// the operation, and while the screen is shown the message bar says the action failed, so that
// it is not taken for done.
TaskErrorHandler reportOnScreen(Screen *screen, const char *operation);

} // namespace tiravond
