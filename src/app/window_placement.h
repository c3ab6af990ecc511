#pragma once

#include "core/models.h"

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QTimer>

#include <QCoroTask>

#include <optional>

class QQuickWindow;

namespace tiravond {

class SecureProfileStore;

// The window's size and place: it opens inside the available area of a screen (never with its
// frame or buttons off-screen), never smaller than a usable minimum, and where the user left it
// last time, maximised or not. The place is kept in the store, a moment after each change.
class WindowPlacement : public QObject {
    Q_OBJECT
public:
    static constexpr QSize kPreferredSize{1180, 760};
    // Every screen is laid out down to 1024x600; a smaller screen still gets its whole area.
    static constexpr QSize kMinimumSize{900, 540};
    static constexpr Millis kSaveDelay{800};

    struct Placement {
        QRect geometry; // the window's normal (not maximised) geometry, its frame excluded
        bool maximised = false;
        friend bool operator==(const Placement &, const Placement &) = default;
    };

    // `wanted` moved and shrunk to lie inside `available` once `frame` (the title bar and
    // borders around the window) is added; at least `minimum`, unless the area is smaller. An
    // empty `wanted` is the preferred size, centred.
    static QRect fitted(const QRect &wanted, const QRect &available, QSize minimum, QMargins frame = {});
    static QString encode(const Placement &placement);
    // Nothing for text that is not a placement.
    static std::optional<Placement> decode(const QString &text);

    // Places the window at once (preferred size on its screen) and keeps its place from then on.
    WindowPlacement(QQuickWindow *window, SecureProfileStore *store, Millis saveDelay = kSaveDelay);

    // Reads the stored place and moves the window there, fitted to the screen it is on now.
    QCoro::Task<void> restore();
    // The place as it would be stored now.
    Placement current() const;

signals:
    // A place was written to the store (tests).
    void saved();

private:
    QRect availableFor(const QRect &geometry) const;
    void noteChange();
    QCoro::Task<void> save();

    QPointer<QQuickWindow> m_window;
    SecureProfileStore *m_store = nullptr;
    QTimer m_saveTimer;
    QRect m_normal;
    bool m_restoring = false;
    bool m_restored = false;
};

} // namespace tiravond
