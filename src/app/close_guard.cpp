/*
 * Refuses the window's close event while downloads run, and closes the window itself once the user
 * has agreed and the downloads are paused. An event filter must answer at once, so the question
 * runs in a coroutine, and m_confirmed lets the second close event through.
 */
#include "app/close_guard.h"

#include "core/downloads/download_manager.h"
#include "core/guarded_task.h"
#include "shell/navigator.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QQuickWindow>

namespace tiravond {

CloseGuard::CloseGuard(QQuickWindow *window, Navigator *navigator, DownloadManager *downloads)
    : QObject(window), m_window(window), m_navigator(navigator), m_downloads(downloads)
{
    window->installEventFilter(this);
}

bool CloseGuard::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_window || event->type() != QEvent::Close || m_confirmed || !m_downloads || !m_navigator)
        return false;
    const int running = m_downloads->runningCount();
    if (running == 0)
        return false;
    event->ignore();
    if (!m_asking)
        startGuarded(askFirst(running), this, warnOnError("Asking before closing"));
    // Also when a sheet is already open: a repeated close is swallowed without asking twice.
    return true;
}

QCoro::Task<void> CloseGuard::askFirst(int running)
{
    // The guard is the window's child and may be destroyed during either wait below.
    QPointer<CloseGuard> self(this);
    m_asking = true;
    const QString title = running == 1
        ? QCoreApplication::translate("CloseGuard", "Close: 1 download will pause")
        : QCoreApplication::translate("CloseGuard", "Close: %1 downloads will pause").arg(QLocale().toString(running));
    const QString subtitle = QCoreApplication::translate(
        "CloseGuard", "They come back paused in DOWNLOADS and resume from where they stopped");
    QList<SheetEntry> entries;
    entries.append(SheetEntry{QStringLiteral("pause"), title, subtitle});
    entries.append(SheetEntry{QStringLiteral("file_download"),
                              QCoreApplication::translate("CloseGuard", "Keep downloading"), QString()});
    const int chosen = co_await m_navigator->showSheet(std::move(entries));
    if (!self)
        co_return;
    m_asking = false;
    // Only entry 0 closes; with 1, the next close event asks again.
    if (chosen != 0 || !m_window)
        co_return;
    // Set before the wait, so neither close() below nor a close event during the pausing is held
    // back.
    m_confirmed = true;
    co_await m_downloads->pauseAll();
    if (self && m_window)
        m_window->close();
}

} // namespace tiravond
