/*
 * Asks the system to keep the display on between acquire() and release(). On Windows this is a
 * flag of the calling thread, so both calls must come from the same one. Elsewhere the D-Bus
 * answer arrives later, and the Inhibition record, shared by the lock and the reply handler,
 * decides which of them gives the cookie back.
 */
#include "core/platform/wake_lock.h"

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#endif

#include <optional>

namespace tiravond {

// One Inhibit request. Its answer may arrive after the lock was released (or destroyed): the
// cookie is then handed back at once.
struct ScreenWakeLock::Inhibition {
    bool wanted = true;
    std::optional<quint32> cookie;
};

#ifndef Q_OS_WIN
namespace {

const QString kService = QStringLiteral("org.freedesktop.ScreenSaver");
const QString kPath = QStringLiteral("/org/freedesktop/ScreenSaver");

void unInhibit(quint32 cookie)
{
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kService, QStringLiteral("UnInhibit"));
    call << cookie;
    QDBusConnection::sessionBus().asyncCall(call);
}

} // namespace
#endif

ScreenWakeLock::~ScreenWakeLock()
{
    release();
}

void ScreenWakeLock::acquire()
{
    if (m_held)
        return;
    m_held = true;
#ifdef Q_OS_WIN
    SetThreadExecutionState(ES_CONTINUOUS | ES_DISPLAY_REQUIRED | ES_SYSTEM_REQUIRED);
#else
    QDBusConnection bus = QDBusConnection::sessionBus();
    // m_held stays true without a bus, so further acquire() calls do nothing until release() has
    // been called.
    if (!bus.isConnected())
        return;
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kService, QStringLiteral("Inhibit"));
    call << QStringLiteral("tiravond") << QStringLiteral("Playing video");
    auto inhibition = std::make_shared<Inhibition>();
    m_inhibition = inhibition;
    // Asynchronous, so a slow or missing service never holds up the event loop.
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call));
    // The handler owns a share of the record and never touches the lock, which may be gone by
    // then. A later acquire() makes its own record, so two pending answers cannot be confused.
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher, [watcher, inhibition] {
        watcher->deleteLater();
        const QDBusPendingReply<quint32> reply = *watcher;
        if (reply.isError())
            return;
        if (inhibition->wanted)
            inhibition->cookie = reply.value();
        else
            unInhibit(reply.value());
    });
#endif
}

void ScreenWakeLock::release()
{
    if (!m_held)
        return;
    m_held = false;
#ifdef Q_OS_WIN
    SetThreadExecutionState(ES_CONTINUOUS);
#else
    // With a cookie present it is returned here; without one, wanted = false leaves that to the
    // reply handler.
    if (const auto inhibition = std::exchange(m_inhibition, {})) {
        inhibition->wanted = false;
        if (inhibition->cookie)
            unInhibit(*inhibition->cookie);
    }
#endif
}

} // namespace tiravond
