#pragma once

#include <QKeyEvent>
#include <QList>
#include <QQuickItem>
#include <QJSValue>
#include <QtQml/qqmlregistration.h>

#include <algorithm>
#include <array>
#include <functional>

namespace tiravond {

using Action = std::function<void()>;

// The keys that activate the focused control, in the order they are tested: Select, Enter,
// numeric-keypad Enter (Qt reports it as Key_Enter), Space. A game-pad's A button arrives as
// Enter (Key_Return): the game-pad layer (gamepad_input.h) turns pad buttons into keys.
inline constexpr std::array<Qt::Key, 4> kActivationKeys{Qt::Key_Select, Qt::Key_Return, Qt::Key_Enter,
                                                        Qt::Key_Space};
// Whether the key is one of them.
inline bool isActivationKey(int key)
{
    return std::find(kActivationKeys.begin(), kActivationKeys.end(), Qt::Key(key)) != kActivationKeys.end();
}

// One binding of the shortcut table: the key, pressed without modifier keys (repeats
// included), runs the action.
struct ActivationShortcut {
    Qt::Key key;
    Action action;

    bool matches(const QKeyEvent &event) const;
};

// The key handling steps the wrapper is built from are in activation_p.h.

// The activation wrapper (_remoteActivatable) for QML: while this item or anything inside it
// holds keyboard focus, the activation keys run `action` (a JavaScript function); key
// repeats run it again. Without a callable action every key passes on.
//     RemoteActivatable { action: () => vm.open(); activeFocusOnTab: true; ... }
class RemoteActivatable : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QJSValue action READ action WRITE setAction NOTIFY actionChanged)
    Q_PROPERTY(bool hasAction READ hasAction NOTIFY actionChanged)
public:
    explicit RemoteActivatable(QQuickItem *parent = nullptr);

    QJSValue action() const { return m_action; }
    void setAction(const QJSValue &action);
    bool hasAction() const { return m_action.isCallable(); }

    // Runs the action as a click would; does nothing without one.
    Q_INVOKABLE void activate();

signals:
    void actionChanged();
    // The action ran (for the view's press feedback).
    void activated();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    Action boundAction();

    QJSValue m_action;
};

} // namespace tiravond
