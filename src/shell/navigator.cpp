/*
 * Keeps the stack of screens and runs the transient message, the choice sheet and the text prompt.
 * Each stack change follows one order: note the old depth, edit m_stack, tell the view, retire the
 * removed screens, then let stackChangedFrom() report what differs. Coroutines wait on the
 * navigator's own signals: push() ends when its screen is closed, showSheet() and askText() when
 * an answer or a cancellation arrives. One sheet and one prompt can be open at a time, and opening
 * another cancels the first.
 */
#include "shell/navigator.h"

#include <QCoroSignal>
#include <QJSEngine>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QVariantMap>

#include <utility>

namespace tiravond {

namespace {
// A QPointer, so it turns null by itself when the navigator is destroyed.
QPointer<Navigator> g_qmlInstance;
}

Navigator::Navigator(QObject *parent)
    : QObject(parent)
{
    m_messageTimer.setSingleShot(true);
    connect(&m_messageTimer, &QTimer::timeout, this, [this] {
        m_messageVisible = false;
        emit messageChanged();
    });
}

Navigator::~Navigator()
{
    // Screens are children and go with the navigator; they are no longer shown.
    for (Screen *screen : std::as_const(m_stack))
        screen->m_navigator = nullptr;
    m_stack.clear();
}

int Navigator::indexOf(const Screen *screen) const
{
    for (int i = 0; i < m_stack.size(); ++i) {
        if (m_stack[i] == screen)
            return i;
    }
    return -1;
}

// Takes ownership and puts the screen on top before signalling, so handlers of shownChanged find
// it in the stack. The caller still has to run stackChangedFrom().
void Navigator::adopt(Screen *screen)
{
    screen->setParent(this);
    screen->m_navigator = this;
    m_stack.append(screen);
    emit screen->shownChanged();
    scheduleFirstFrame(screen);
}

// Expects screens already taken off m_stack. Emitting closed() is what resumes the coroutine
// waiting in push().
void Navigator::retire(QList<Screen *> screens)
{
    // Topmost first, as a user would see them go.
    for (auto it = screens.rbegin(); it != screens.rend(); ++it) {
        Screen *screen = *it;
        screen->m_navigator = nullptr;
        screen->m_wasTopmost = false;
        emit screen->shownChanged();
        emit screen->topmostChanged();
        emit screen->closed();
    }
    for (Screen *screen : screens) {
        QPointer<Screen> guard(screen);
        // Deletion waits for m_disposeDelay, and a screen that has been shown again by then is
        // spared.
        QTimer::singleShot(m_disposeDelay, this, [guard] {
            if (guard && !guard->isShown())
                guard->deleteLater();
        });
    }
}

// oldDepth must be read before the stack is edited. Comparing with m_wasTopmost limits
// topmostChanged to the screens whose state really flipped.
void Navigator::stackChangedFrom(int oldDepth)
{
    for (Screen *screen : std::as_const(m_stack)) {
        const bool topmost = screen == top();
        if (screen->m_wasTopmost != topmost) {
            screen->m_wasTopmost = topmost;
            emit screen->topmostChanged();
        }
    }
    if (oldDepth != depth())
        emit depthChanged();
}

QCoro::Task<void> Navigator::push(Screen *screen)
{
    Q_ASSERT(screen && !screen->isShown());
    QPointer<Screen> guard(screen);
    const int oldDepth = depth();
    adopt(screen);
    emit screenPushed(screen);
    stackChangedFrom(oldDepth);
    // A handler of the signals above may already have closed the screen. Waiting then would never
    // end, as closed() has been emitted.
    if (guard && guard->isShown())
        co_await qCoro(guard.data(), &Screen::closed);
}

// Removes `current` and all screens above it: with A, B, C, replacing B by N leaves A, N. `next`
// belongs to the navigator in either case, and is deleted if `current` is not in the stack.
bool Navigator::replace(Screen *current, Screen *next)
{
    const int index = indexOf(current);
    if (index < 0) {
        delete next;
        return false;
    }
    const int oldDepth = depth();
    const QList<Screen *> removed = m_stack.mid(index);
    m_stack.resize(index);
    // The new screen goes in before the old ones are retired, so handlers of closed() already see
    // the final stack.
    adopt(next);
    emit screenReplaced(index, next);
    retire(removed);
    stackChangedFrom(oldDepth);
    return true;
}

void Navigator::pop()
{
    // The last screen is never popped; remove() has no such limit.
    if (depth() > 1)
        remove(top());
}

// Screens above it go too: with A, B, C, removing B leaves A and emits index 1.
void Navigator::remove(Screen *screen)
{
    const int index = indexOf(screen);
    if (index < 0)
        return;
    const int oldDepth = depth();
    const QList<Screen *> removed = m_stack.mid(index);
    m_stack.resize(index);
    emit screensRemoved(index);
    retire(removed);
    stackChangedFrom(oldDepth);
}

void Navigator::clearAndShow(Screen *screen)
{
    const int oldDepth = depth();
    const QList<Screen *> removed = m_stack;
    m_stack.clear();
    adopt(screen);
    emit screenReplaced(0, screen);
    retire(removed);
    stackChangedFrom(oldDepth);
}

void Navigator::showMessage(const QString &text)
{
    m_message = text;
    m_messageVisible = true;
    // Restarts a running timer, so a second message gets its full time and is not hidden by the
    // first one's timeout.
    m_messageTimer.start(m_messageDuration);
    emit messageChanged();
    emit messageShown(text);
}

QVariantList Navigator::sheetEntries() const
{
    QVariantList entries;
    for (const SheetEntry &entry : m_sheet)
        entries.append(QVariantMap{{QStringLiteral("icon"), entry.icon},
                                   {QStringLiteral("title"), entry.title},
                                   {QStringLiteral("subtitle"), entry.subtitle}});
    return entries;
}

QCoro::Task<int> Navigator::showSheet(QList<SheetEntry> entries)
{
    // Ends an earlier sheet with -1 while its caller is still the only one waiting; otherwise that
    // caller would receive the new sheet's answer.
    dismissSheet();
    m_sheet = std::move(entries);
    m_sheetOpen = true;
    emit sheetChanged();
    const int chosen = co_await qCoro(this, &Navigator::sheetFinished);
    co_return chosen;
}

void Navigator::chooseSheetEntry(int index)
{
    if (!m_sheetOpen)
        return;
    // Cleared before the signals, because whoever receives the answer may open the next sheet at
    // once, and a repeated choice must find this one closed.
    m_sheetOpen = false;
    emit sheetChanged();
    emit sheetFinished(index >= 0 && index < m_sheet.size() ? index : -1);
}

void Navigator::dismissSheet()
{
    chooseSheetEntry(-1);
}

QCoro::Task<std::optional<QString>> Navigator::askText(QString title, QString text, bool secret)
{
    // As with the sheet, an earlier prompt is cancelled first, so its caller does not take the new
    // answer.
    cancelPrompt();
    m_promptTitle = std::move(title);
    m_promptText = std::move(text);
    m_promptSecret = secret;
    m_promptOpen = true;
    emit promptChanged();
    const std::tuple<bool, QString> answer = co_await qCoro(this, &Navigator::promptFinished);
    // Cancelling gives nullopt, which stays distinct from an empty text that was confirmed.
    if (!std::get<0>(answer))
        co_return std::nullopt;
    co_return std::get<1>(answer);
}

void Navigator::answerPrompt(const QString &text)
{
    if (!m_promptOpen)
        return;
    m_promptOpen = false;
    // A secret never stays in the navigator once it is handed over.
    m_promptText.clear();
    emit promptChanged();
    emit promptFinished(true, text);
}

void Navigator::cancelPrompt()
{
    if (!m_promptOpen)
        return;
    m_promptOpen = false;
    m_promptText.clear();
    emit promptChanged();
    emit promptFinished(false, QString());
}

void Navigator::attachWindow(QQuickWindow *window)
{
    m_window = window;
}

void Navigator::scheduleFirstFrame(Screen *screen)
{
    QPointer<Screen> guard(screen);
    auto fire = [guard] {
        // The flag keeps afterFirstFrame() to one run per screen, even if several queued frame
        // signals arrive; a screen closed in the meantime is skipped.
        if (guard && guard->isShown() && !guard->m_firstFrameDone) {
            guard->m_firstFrameDone = true;
            guard->afterFirstFrame();
        }
    };
    if (m_window) {
        auto connection = std::make_shared<QMetaObject::Connection>();
        *connection = connect(m_window, &QQuickWindow::frameSwapped, screen, [connection, fire] {
            QObject::disconnect(*connection);
            fire();
        }, Qt::QueuedConnection);
        // Asks for a frame, since an idle window might not swap one and the callback would be left
        // waiting.
        m_window->update();
    } else {
        QTimer::singleShot(0, screen, fire);
    }
}

// The callback is tied to `context` and is dropped if that object is destroyed first. Without a
// window it runs on a later pass of the event loop.
void Navigator::afterNextFrame(QObject *context, std::function<void()> callback)
{
    if (m_window) {
        auto connection = std::make_shared<QMetaObject::Connection>();
        // Queued calls already posted still arrive after the disconnect: run once only.
        auto fired = std::make_shared<bool>(false);
        *connection = connect(m_window, &QQuickWindow::frameSwapped, context, [connection, fired, callback] {
            QObject::disconnect(*connection);
            // exchange() returns the old value: false on the first arrival, which runs the
            // callback, and true on later ones, which return.
            if (std::exchange(*fired, true))
                return;
            callback();
        }, Qt::QueuedConnection);
        m_window->update();
    } else {
        QTimer::singleShot(0, context, std::move(callback));
    }
}

void Navigator::setQmlInstance(Navigator *navigator)
{
    g_qmlInstance = navigator;
}

Navigator *Navigator::create(QQmlEngine *, QJSEngine *)
{
    Navigator *navigator = g_qmlInstance.data();
    Q_ASSERT_X(navigator, "Navigator::create", "setQmlInstance() must run before QML loads");
    // The navigator belongs to the C++ side, so the QML engine must not delete it.
    QJSEngine::setObjectOwnership(navigator, QJSEngine::CppOwnership);
    return navigator;
}

} // namespace tiravond
