/*
 * Place on the stack is asked of the navigator, so a screen without one is not topmost and close()
 * does nothing.
 */
#include "core/ui_text.h"
#include "shell/navigator.h"

#include <utility>

namespace tiravond {

Screen::Screen(QUrl qmlView, QObject *parent)
    : QObject(parent), m_qmlView(std::move(qmlView))
{
}

Screen::~Screen() = default;

bool Screen::isTopmost() const
{
    return m_navigator && m_navigator->top() == this;
}

TaskErrorHandler reportOnScreen(Screen *screen, const char *operation)
{
    // The handler may run after the screen is gone, hence the QPointer; the warning is given
    // either way.
    return [screen = QPointer<Screen>(screen), warn = warnOnError(operation)](const std::exception &error) {
        warn(error);
        if (stillShown(screen))
            screen->navigator()->showMessage(uiText(kActionFailed));
    };
}

void Screen::close()
{
    if (m_navigator)
        m_navigator->remove(this);
}

} // namespace tiravond
