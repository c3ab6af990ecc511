/*
 * Remembers where the window was and brings it back. The constructor gives the window a first
 * place, restore() puts the stored one in its stead, and from then on noteChange() records each
 * move or resize and starts a timer that ends in save(). restore() has to run for anything to be
 * saved, as noteChange() leaves the timer alone until m_restored is set. m_normal holds the last
 * geometry that was neither maximised, minimised nor full screen.
 */
#include "app/window_placement.h"

#include "core/guarded_task.h"
#include "core/secure_profile_store.h"

#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQuickWindow>
#include <QScreen>

#include <algorithm>

namespace tiravond {

// The geometry excludes the frame, so the frame's margins are taken off first and the title bar
// stays on the screen. With 1920 x 1040 available and margins of 8, 31, 8 and 8, the inner area
// runs from x 8 to 1911; a window 1000 wide wanted at x 1800 is moved to 912. An empty `wanted` is
// centred at the preferred size.
QRect WindowPlacement::fitted(const QRect &wanted, const QRect &available, QSize minimum, QMargins frame)
{
    const QRect inner = available.marginsRemoved(frame);
    // No room is left, for instance when no screen was found, so there is nothing to fit into.
    if (inner.isEmpty())
        return wanted.isEmpty() ? QRect(available.topLeft(), kPreferredSize) : wanted;
    const QSize least = minimum.boundedTo(inner.size());
    QSize size = wanted.isEmpty() ? kPreferredSize : wanted.size();
    // The screen wins over the minimum. The size never exceeds the inner area, which also keeps
    // the lower bound of both clamps below at or under the upper one.
    size = size.expandedTo(least).boundedTo(inner.size());
    QPoint at = wanted.isEmpty() ? inner.topLeft()
            + QPoint((inner.width() - size.width()) / 2, (inner.height() - size.height()) / 2)
                                 : wanted.topLeft();
    // The 1 is added because QRect::right() is left + width - 1; bottom() works the same way.
    at.setX(std::clamp(at.x(), inner.left(), inner.right() - size.width() + 1));
    at.setY(std::clamp(at.y(), inner.top(), inner.bottom() - size.height() + 1));
    return {at, size};
}

QString WindowPlacement::encode(const Placement &placement)
{
    const QRect &g = placement.geometry;
    const QJsonObject object{{QStringLiteral("x"), g.x()},
                             {QStringLiteral("y"), g.y()},
                             {QStringLiteral("width"), g.width()},
                             {QStringLiteral("height"), g.height()},
                             {QStringLiteral("maximised"), placement.maximised}};
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

std::optional<WindowPlacement::Placement> WindowPlacement::decode(const QString &text)
{
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
    if (!document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    // Checked by type because toInt() would turn a missing number into 0 and pass it off as a
    // position. A width such as 800.5 also becomes 0 there and fails the size check below. Whether
    // the place lies on a screen is left to fitted().
    for (const char *name : {"x", "y", "width", "height"}) {
        if (!object.value(QLatin1String(name)).isDouble())
            return std::nullopt;
    }
    Placement placement;
    placement.geometry = QRect(object.value(QStringLiteral("x")).toInt(), object.value(QStringLiteral("y")).toInt(),
                               object.value(QStringLiteral("width")).toInt(),
                               object.value(QStringLiteral("height")).toInt());
    placement.maximised = object.value(QStringLiteral("maximised")).toBool();
    if (placement.geometry.width() <= 0 || placement.geometry.height() <= 0)
        return std::nullopt;
    return placement;
}

WindowPlacement::WindowPlacement(QQuickWindow *window, SecureProfileStore *store, Millis saveDelay)
    : QObject(window), m_window(window), m_store(store)
{
    m_saveTimer.setSingleShot(true);
    m_saveTimer.setInterval(saveDelay);
    connect(&m_saveTimer, &QTimer::timeout, this, [this] { startGuarded(save(), this, ignoreFailure("Keeping the window's place")); });

    const QRect available = availableFor(window->geometry());
    window->setMinimumSize(kMinimumSize.boundedTo(available.size()));
    // Set before the signals are connected, so this first place does not count as a change;
    // m_normal is therefore filled by hand.
    window->setGeometry(fitted(QRect(), available, kMinimumSize, window->frameMargins()));
    m_normal = window->geometry();

    for (auto change : {&QWindow::xChanged, &QWindow::yChanged, &QWindow::widthChanged, &QWindow::heightChanged})
        connect(window, change, this, &WindowPlacement::noteChange);
    connect(window, &QWindow::windowStateChanged, this, &WindowPlacement::noteChange);
}

QRect WindowPlacement::availableFor(const QRect &geometry) const
{
    // The screen that holds most of the window; the window's own when none does.
    QScreen *best = nullptr;
    qint64 bestArea = 0;
    for (QScreen *screen : QGuiApplication::screens()) {
        const QRect common = screen->availableGeometry().intersected(geometry);
        // Screens that do not touch the window give an area of 0 and are never chosen; on a tie
        // the first one listed stays.
        const qint64 area = qint64(common.width()) * common.height();
        if (area > bestArea) {
            best = screen;
            bestArea = area;
        }
    }
    if (!best)
        best = m_window && m_window->screen() ? m_window->screen() : QGuiApplication::primaryScreen();
    return best ? best->availableGeometry() : QRect();
}

WindowPlacement::Placement WindowPlacement::current() const
{
    Placement placement;
    // The normal geometry is stored even while maximised, so that leaving the maximised state
    // after a restart has a sensible size to return to.
    placement.geometry = m_normal;
    placement.maximised = m_window && (m_window->windowStates() & Qt::WindowMaximized);
    return placement;
}

void WindowPlacement::noteChange()
{
    if (!m_window || m_restoring)
        return;
    const Qt::WindowStates states = m_window->windowStates();
    // Full screen (the player) is not a place to open in again.
    if (states & Qt::WindowFullScreen)
        return;
    // A maximised or minimised window keeps the old m_normal but still starts the timer, so the
    // maximised flag is saved. Each start() begins the delay anew, so a drag with many signals
    // ends in one save.
    if (!(states & (Qt::WindowMaximized | Qt::WindowMinimized)))
        m_normal = m_window->geometry();
    // Until the stored place is back, the first place would overwrite it.
    if (m_restored)
        m_saveTimer.start();
}

QCoro::Task<void> WindowPlacement::save()
{
    if (!m_store)
        co_return;
    QPointer<WindowPlacement> self(this);
    co_await m_store->savePreference(QString::fromLatin1(SecureProfileStore::kWindowPlacementKey), encode(current()));
    if (self)
        emit self->saved();
}

QCoro::Task<void> WindowPlacement::restore()
{
    if (!m_store)
        co_return;
    QPointer<WindowPlacement> self(this);
    const std::optional<QString> text =
        co_await m_store->readPreference(QString::fromLatin1(SecureProfileStore::kWindowPlacementKey));
    if (!self || !m_window)
        co_return;
    // Set even when nothing usable was stored, or a first run would never save a place. A read
    // that throws leaves it unset, and the stored place is not overwritten.
    m_restored = true;
    const std::optional<Placement> placement = text ? decode(*text) : std::nullopt;
    if (!placement)
        co_return;
    // Keeps noteChange() from taking the signals of this move for the user's own. The normal
    // geometry is noted before the window is maximised, so it holds the fitted place and not the
    // full screen area.
    m_restoring = true;
    const QRect available = availableFor(placement->geometry);
    m_window->setGeometry(fitted(placement->geometry, available, kMinimumSize, m_window->frameMargins()));
    m_normal = m_window->geometry();
    if (placement->maximised)
        m_window->setWindowStates(m_window->windowStates() | Qt::WindowMaximized);
    m_restoring = false;
}

} // namespace tiravond
