#include "shell/activation_p.h"

#include <algorithm>

namespace tiravond {

bool _isActivateKey(const QKeyEvent &event)
{
    if (event.type() != QEvent::KeyPress) // a key-repeat is a press with isAutoRepeat()
        return false;
    return isActivationKey(event.key());
}

bool _activateOnKey(QKeyEvent &event, const Action &action)
{
    if (!action || !_isActivateKey(event)) {
        event.ignore();
        return false;
    }
    action();
    event.accept();
    return true;
}

bool ActivationShortcut::matches(const QKeyEvent &event) const
{
    // The keypad flag is part of how Enter on the keypad arrives, not a modifier the user holds.
    const Qt::KeyboardModifiers held = event.modifiers() & ~Qt::KeypadModifier;
    return event.type() == QEvent::KeyPress && event.key() == key && held == Qt::NoModifier;
}

QList<ActivationShortcut> _activationShortcuts(const Action &action)
{
    QList<ActivationShortcut> table;
    if (!action)
        return table;
    for (Qt::Key key : kActivationKeys)
        table.append(ActivationShortcut{key, action});
    return table;
}

RemoteActivatable::RemoteActivatable(QQuickItem *parent)
    : QQuickItem(parent)
{
}

void RemoteActivatable::setAction(const QJSValue &action)
{
    m_action = action;
    emit actionChanged();
}

Action RemoteActivatable::boundAction()
{
    if (!m_action.isCallable())
        return {};
    return [this] { activate(); };
}

void RemoteActivatable::activate()
{
    if (!m_action.isCallable())
        return;
    QJSValue action = m_action; // the call may replace the property
    action.call();
    emit activated();
}

void RemoteActivatable::keyPressEvent(QKeyEvent *event)
{
    const Action action = boundAction();
    for (const ActivationShortcut &shortcut : _activationShortcuts(action)) {
        if (shortcut.matches(*event)) {
            shortcut.action();
            event->accept();
            return;
        }
    }
    // The focus handler: also takes activation keys held with modifiers.
    _activateOnKey(*event, action);
}

} // namespace tiravond
