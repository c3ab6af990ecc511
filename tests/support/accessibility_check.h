#pragma once

// What a screen reader finds on a screen, through Qt's accessibility interfaces: every control
// that takes the keyboard focus must be in the accessibility tree with a role and a name that
// says something (not only an icon's code point).

#include <QAccessible>
#include <QQuickItem>
#include <QQuickWindow>
#include <QStringList>

#include <functional>

namespace tiravond::test {

// True when the text is empty or holds nothing but white space and code points of the
// private use areas (where icon fonts keep their pictograms).
inline bool saysNothing(const QString &text)
{
    for (const QChar c : text) {
        const ushort u = c.unicode();
        const bool privateUse = (u >= 0xE000 && u <= 0xF8FF) || c.isSurrogate();
        if (!privateUse && !c.isSpace())
            return false;
    }
    return true;
}

// A control a keyboard or remote user can move to.
inline bool takesFocus(const QQuickItem *item)
{
    return item->activeFocusOnTab() || item->inherits("tiravond::RemoteActivatable")
        || item->inherits("QQuickTextInput") || item->inherits("QQuickTextEdit");
}

inline bool shownInWindow(const QQuickItem *item)
{
    for (const QQuickItem *at = item; at; at = at->parentItem()) {
        if (!at->isVisible() || at->opacity() < 0.01)
            return false;
    }
    return item->width() > 0 && item->height() > 0;
}

// The faults of the shown focusable controls under `root`: missing from the tree, without a
// role, without a name, or named only by an icon. Each names the control by its object name or
// class and, where it has one, its text.
inline QStringList accessibilityFaults(QQuickItem *root)
{
    QStringList faults;
    std::function<void(QQuickItem *)> walk = [&](QQuickItem *item) {
        if (!shownInWindow(item))
            return;
        if (takesFocus(item)) {
            const QString what = (item->objectName().isEmpty() ? QString::fromLatin1(item->metaObject()->className())
                                                                : item->objectName());
            QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(item);
            if (!iface || !iface->isValid()) {
                faults << what + QStringLiteral(": not in the accessibility tree");
            } else {
                const QString name = iface->text(QAccessible::Name);
                if (iface->role() == QAccessible::NoRole || iface->role() == QAccessible::Client)
                    faults << what + QStringLiteral(": no role");
                if (saysNothing(name))
                    faults << what + QStringLiteral(": no name") + (name.isEmpty() ? QString() : QStringLiteral(" but an icon"));
                // Reachable from the window: a reader walks down from the top.
                QAccessibleInterface *up = iface->parent();
                while (up && up->role() != QAccessible::Window)
                    up = up->parent();
                if (!up)
                    faults << what + QStringLiteral(": not under the window in the tree");
            }
        }
        for (QQuickItem *child : item->childItems())
            walk(child);
    };
    walk(root);
    return faults;
}

// The roles under `window` in the accessibility tree, depth first, with their names (for
// checks that lists expose rows and sheets are dialogs).
inline QList<QPair<QAccessible::Role, QString>> accessibleNodes(QQuickWindow *window)
{
    QList<QPair<QAccessible::Role, QString>> nodes;
    std::function<void(QAccessibleInterface *, int)> walk = [&](QAccessibleInterface *iface, int depth) {
        if (!iface || depth > 64)
            return;
        nodes.append({iface->role(), iface->text(QAccessible::Name)});
        for (int i = 0; i < iface->childCount(); ++i)
            walk(iface->child(i), depth + 1);
    };
    walk(QAccessible::queryAccessibleInterface(window), 0);
    return nodes;
}

} // namespace tiravond::test
