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

void Screen::close()
{
    if (m_navigator)
        m_navigator->remove(this);
}

} // namespace tiravond
