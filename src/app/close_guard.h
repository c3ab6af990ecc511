#pragma once

#include <QObject>
#include <QPointer>

#include <QCoroTask>

class QQuickWindow;

namespace tiravond {

class DownloadManager;
class Navigator;

// Closing the window while downloads run first says how many will pause, in a sheet: closing
// pauses them (they come back paused at the next start) and the window goes; dismissing the
// sheet keeps the window and the downloads running.
class CloseGuard : public QObject {
    Q_OBJECT
public:
    CloseGuard(QQuickWindow *window, Navigator *navigator, DownloadManager *downloads);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QCoro::Task<void> askFirst(int running);

    QPointer<QQuickWindow> m_window;
    QPointer<Navigator> m_navigator;
    DownloadManager *m_downloads = nullptr;
    bool m_asking = false;
    bool m_confirmed = false;
};

} // namespace tiravond
