#pragma once

#include "core/models.h"
#include "shell/screen.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QUrl>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

#include <chrono>
#include <coroutine>
#include <functional>
#include <memory>
#include <optional>

class QQuickWindow;
class QQmlEngine;
class QJSEngine;

namespace tiravond {

// One entry of a bottom sheet: a Material icon name ("logout"), a title and a subtitle.
struct SheetEntry {
    QString icon;
    QString title;
    QString subtitle;
};

// The window's navigation stack of screen view-models, the transient message bar and the
// modal bottom sheet. Main.qml draws the stack with a StackView by following the change
// signals below; everything else reads properties. One instance per window, exposed to QML
// as the singleton "Navigator" (set with setQmlInstance before the QML engine loads).
class Navigator : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(int depth READ depth NOTIFY depthChanged)
    Q_PROPERTY(QString message READ message NOTIFY messageChanged)
    Q_PROPERTY(bool messageVisible READ messageVisible NOTIFY messageChanged)
    Q_PROPERTY(bool sheetOpen READ sheetOpen NOTIFY sheetChanged)
    Q_PROPERTY(QVariantList sheetEntries READ sheetEntries NOTIFY sheetChanged)
    Q_PROPERTY(bool promptOpen READ promptOpen NOTIFY promptChanged)
    Q_PROPERTY(QString promptTitle READ promptTitle NOTIFY promptChanged)
    Q_PROPERTY(QString promptText READ promptText NOTIFY promptChanged)
    Q_PROPERTY(bool promptSecret READ promptSecret NOTIFY promptChanged)
public:
    using Millis = std::chrono::milliseconds;
    static constexpr Millis kMessageDuration{4000};
    // Removed screens outlive their removal by this long, so the view can finish its
    // transition while still bound to them.
    static constexpr Millis kDisposeDelay{1000};

    // No default constructor on purpose: QML then takes the instance from create() instead
    // of constructing its own.
    explicit Navigator(QObject *parent);
    ~Navigator() override;

    // --- stack
    int depth() const { return int(m_stack.size()); }
    Screen *top() const { return m_stack.isEmpty() ? nullptr : m_stack.last(); }
    const QList<Screen *> &stack() const { return m_stack; }
    int indexOf(const Screen *screen) const;

    // Puts `screen` above the others (the navigator takes ownership) and completes when it
    // has been closed again.
    QCoro::Task<void> push(Screen *screen);
    // Replaces `current` and every screen above it with `next`. When `current` is not shown
    // nothing changes and `next` is deleted; returns whether the replacement happened.
    bool replace(Screen *current, Screen *next);
    // Removes the topmost screen (never the last one: the window always shows a screen).
    Q_INVOKABLE void pop();
    // Removes `screen` and every screen above it.
    void remove(Screen *screen);
    // Removes every screen and shows `screen` alone.
    void clearAndShow(Screen *screen);

    // --- transient message bar
    QString message() const { return m_message; }
    bool messageVisible() const { return m_messageVisible; }
    // Shows `text` at the bottom of the window for messageDuration(), replacing any message.
    Q_INVOKABLE void showMessage(const QString &text);
    void setMessageDuration(Millis duration) { m_messageDuration = duration; }
    Millis messageDuration() const { return m_messageDuration; }

    // --- bottom sheet
    bool sheetOpen() const { return m_sheetOpen; }
    QVariantList sheetEntries() const;
    // Opens a modal sheet with the entries; yields the chosen index, or -1 when the sheet is
    // dismissed (or replaced by another sheet, or the navigator goes away).
    QCoro::Task<int> showSheet(QList<SheetEntry> entries);
    Q_INVOKABLE void chooseSheetEntry(int index);
    Q_INVOKABLE void dismissSheet();

    // --- text prompt
    bool promptOpen() const { return m_promptOpen; }
    QString promptTitle() const { return m_promptTitle; }
    QString promptText() const { return m_promptText; }
    bool promptSecret() const { return m_promptSecret; }
    // Asks for one line of text, starting from `text` (secret: typed unseen); yields what was
    // typed, or nullopt when it was cancelled (or replaced by another prompt).
    QCoro::Task<std::optional<QString>> askText(QString title, QString text = {}, bool secret = false);
    Q_INVOKABLE void answerPrompt(const QString &text);
    Q_INVOKABLE void cancelPrompt();

    // --- window
    // Frames of this window time the screens' afterFirstFrame().
    void attachWindow(QQuickWindow *window);
    void setDisposeDelay(Millis delay) { m_disposeDelay = delay; }
    // Runs `callback` once after the next frame drawn in the attached window (on the next
    // turn of the event loop without a window); dropped when `context` is destroyed first.
    void afterNextFrame(QObject *context, std::function<void()> callback);

    // --- QML singleton
    static void setQmlInstance(Navigator *navigator);
    static Navigator *create(QQmlEngine *, QJSEngine *);

signals:
    void depthChanged();
    void messageChanged();
    // A message was shown (also when the same text is shown again).
    void messageShown(const QString &text);
    void sheetChanged();
    // For the view: apply these to the StackView in order.
    void screenPushed(tiravond::Screen *screen);
    // The screens from `index` upward were replaced by `screen`.
    void screenReplaced(int index, tiravond::Screen *screen);
    // The stack was cut down to `depth` screens.
    void screensRemoved(int depth);
    // The open sheet ended with the chosen index, or -1.
    void sheetFinished(int index);
    void promptChanged();
    void promptFinished(bool accepted, const QString &text);

private:
    void adopt(Screen *screen);
    void retire(QList<Screen *> screens);
    void stackChangedFrom(int oldDepth);
    void scheduleFirstFrame(Screen *screen);

    QList<Screen *> m_stack;
    QString m_message;
    bool m_messageVisible = false;
    QTimer m_messageTimer;
    Millis m_messageDuration = kMessageDuration;
    Millis m_disposeDelay = kDisposeDelay;
    QPointer<QQuickWindow> m_window;

    bool m_sheetOpen = false;
    QList<SheetEntry> m_sheet;

    bool m_promptOpen = false;
    QString m_promptTitle;
    QString m_promptText;
    bool m_promptSecret = false;
};

} // namespace tiravond
