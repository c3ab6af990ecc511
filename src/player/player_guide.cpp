/*
 * Follows the guide of one live channel and plays its past programmes. The feed's signals and a
 * periodic tick refresh the now and next line, while the schedule loads in a coroutine whose late
 * results are dropped by a generation number. A catch-up starts in playCatchUp or resumeAfterDrop,
 * and both go through openCatchUp, which hands an item with a catch-up address to the page. The
 * page then reports back through streamUnderway or streamFailed, which settle the address form,
 * try the next one or return to live. Both a feed and a live channel must be set before the guide
 * is available.
 */
#include "player/player_guide.h"

#include "player/engine.h"

#include "core/guarded_task.h"
#include "core/ui_text.h"

#include <QDate>
#include <QLocale>
#include <QVariantMap>

#include <algorithm>
#include <cmath>

namespace tiravond {

namespace {

QString dayText(qint64 epochSeconds, qint64 now)
{
    // Compares local calendar days, not spans of 24 hours: at 00:10, a programme that began at
    // 23:50 is already "Yesterday".
    const QDate day = QDateTime::fromSecsSinceEpoch(epochSeconds).toLocalTime().date();
    const QDate today = QDateTime::fromSecsSinceEpoch(now).toLocalTime().date();
    if (day == today)
        return QStringLiteral("Today");
    if (day == today.addDays(-1))
        return QStringLiteral("Yesterday");
    if (day == today.addDays(1))
        return QStringLiteral("Tomorrow");
    // The C locale gives English day and month names whatever the system language, in line with
    // the fixed words above.
    return QLocale::c().toString(day, QStringLiteral("ddd d MMM"));
}

// "0:45", "12:04", "1:02:05".
QString secondsText(double seconds)
{
    // Negative values become zero and fractions are cut: 3725.9 gives 3725, which is 1 hour, 2
    // minutes and 5 seconds, "1:02:05".
    const qint64 total = qint64(std::max(0.0, seconds));
    const qint64 h = total / 3600;
    const qint64 m = total / 60 % 60;
    const QString ss = QStringLiteral("%1").arg(total % 60, 2, 10, QLatin1Char('0'));
    if (h > 0)
        return QStringLiteral("%1:%2:%3").arg(h).arg(m, 2, 10, QLatin1Char('0')).arg(ss);
    return QStringLiteral("%1:%2").arg(m).arg(ss);
}

} // namespace

PlayerGuide::PlayerGuide(Engine *engine, IptvProfile profile, Hooks hooks, QObject *parent)
    : QObject(parent), m_engine(engine), m_profile(std::move(profile)), m_hooks(std::move(hooks))
{
    m_tick.setInterval(kTickMs);
    // Progress and the programme on now change with time alone, without a signal from the feed, so
    // the line is also read again on a timer.
    connect(&m_tick, &QTimer::timeout, this, &PlayerGuide::refreshLine);
    if (engine)
        connect(engine, &Engine::positionChanged, this, [this] {
            if (m_catchUp)
                emit positionChanged();
        });
}

void PlayerGuide::setFeed(GuideFeed *feed)
{
    // Without this, a replaced feed that lives on would still refresh the line.
    if (m_feed)
        disconnect(m_feed, nullptr, this, nullptr);
    m_feed = feed;
    if (feed) {
        connect(feed, &GuideFeed::changed, this, [this](const QString &key) {
            // An empty key counts as a change to all channels. The channel's key is worked out
            // when the signal arrives, so the connection survives a channel switch.
            if (key.isEmpty() || key == guideKey(m_channel))
                refreshLine();
        });
        m_tick.start();
    } else {
        m_tick.stop();
    }
    refreshLine();
}

void PlayerGuide::setChannel(const IptvItem &channel)
{
    m_channel = channel;
    // Catch-up is cleared before its signal goes out, so listeners already read the new state.
    // Nothing is opened here; the caller plays the channel.
    const bool wasCatchUp = m_catchUp.has_value();
    m_catchUp.reset();
    m_catchUpOffset = 0;
    if (wasCatchUp)
        emit catchUpChanged();
    if (m_scheduleOpen) {
        m_scheduleOpen = false;
        // A schedule still loading for the previous channel finds a newer generation and drops its
        // result.
        ++m_scheduleGeneration;
        emit scheduleChanged();
    }
    refreshLine();
}

void PlayerGuide::refreshLine()
{
    // Without a feed or on a channel that is not live the line is emptied, so no text of an
    // earlier channel remains.
    m_line = available() ? m_feed->nowAndNext(m_channel) : NowAndNext{};
    emit lineChanged();
}

double PlayerGuide::nowProgress() const
{
    return m_line.now && m_feed ? m_line.now->progressAt(m_feed->now()) : 0.0;
}

QString PlayerGuide::nextText() const
{
    return guideNextText(m_line);
}

bool PlayerGuide::take(PlayerAction action)
{
    if (!available())
        return false;
    switch (action) {
    case PlayerAction::ToggleSchedule:
        if (m_scheduleOpen)
            closeSchedule();
        else
            openSchedule();
        return true;
    case PlayerAction::ProgrammeBack:
    case PlayerAction::ProgrammeForward:
        // Outside catch-up the step keys are left untaken, so the caller can use them otherwise.
        if (!m_catchUp)
            return false;
        stepCatchUp(seekStep(action));
        return true;
    default:
        return false;
    }
}

// --- schedule

void PlayerGuide::openSchedule()
{
    if (!available() || !shown())
        return;
    keep();
    m_scheduleOpen = true;
    // What is kept shows at once; the fetched schedule replaces it.
    m_schedule = m_feed->cachedSchedule(m_channel);
    m_scheduleLoading = true;
    emit scheduleChanged();
    startGuarded(loadSchedule(), this, warnOnError("Loading the schedule"));
}

void PlayerGuide::closeSchedule()
{
    if (!m_scheduleOpen)
        return;
    m_scheduleOpen = false;
    m_scheduleLoading = false;
    // Makes a load in progress stale, so that it cannot fill a schedule opened again later.
    ++m_scheduleGeneration;
    emit scheduleChanged();
    keep();
}

QCoro::Task<void> PlayerGuide::loadSchedule()
{
    QPointer<PlayerGuide> self(this);
    // Opening, closing and opening again gives generations 1, 2 and 3; the first load then wakes
    // with 1 against 3 and stops.
    const quint64 generation = ++m_scheduleGeneration;
    QPointer<GuideFeed> feed = m_feed;
    QList<Programme> schedule = co_await feed->schedule(m_channel);
    if (!self || generation != m_scheduleGeneration || !m_scheduleOpen)
        co_return;
    // An empty answer leaves the cached rows in place instead of blanking the list.
    if (!schedule.isEmpty())
        m_schedule = std::move(schedule);
    m_scheduleLoading = false;
    emit scheduleChanged();
}

QVariantList PlayerGuide::scheduleRows() const
{
    QVariantList rows;
    if (!m_feed)
        return rows;
    const qint64 now = m_feed->now();
    rows.reserve(m_schedule.size());
    for (const Programme &programme : m_schedule) {
        // A programme that ends exactly now counts as past, the same boundary that chooseProgramme
        // and playCatchUp use.
        const bool past = programme.stop <= now;
        rows.append(QVariantMap{
            {QStringLiteral("title"), programme.title},
            {QStringLiteral("span"), guideSpanText(programme)},
            {QStringLiteral("day"), dayText(programme.start, now)},
            {QStringLiteral("description"), programme.description},
            {QStringLiteral("past"), past},
            {QStringLiteral("onNow"), programme.isOnAt(now)},
            {QStringLiteral("catchUp"), past && canCatchUp(m_channel, programme, now)},
            {QStringLiteral("playing"), m_catchUp && *m_catchUp == programme},
        });
    }
    return rows;
}

int PlayerGuide::scheduleCurrent() const
{
    if (!m_feed)
        return -1;
    const qint64 now = m_feed->now();
    // In catch-up this finds the programme being played, otherwise the first one that has not
    // ended. With no match the last row is returned, which for an empty schedule gives -1.
    for (int i = 0; i < m_schedule.size(); ++i) {
        if (m_catchUp ? m_schedule.at(i) == *m_catchUp : m_schedule.at(i).stop > now)
            return i;
    }
    return int(m_schedule.size()) - 1;
}

void PlayerGuide::chooseProgramme(int row)
{
    if (row < 0 || row >= m_schedule.size() || !m_feed)
        return;
    // A copy, because the calls below send signals and the list may be replaced meanwhile.
    const Programme programme = m_schedule.at(row);
    // Also true for programmes still to come. When the live stream already plays, only the
    // schedule closes.
    if (programme.stop > m_feed->now()) {
        closeSchedule();
        if (m_catchUp)
            returnToLive();
        return;
    }
    // A refused programme leaves the schedule open, so another row can be chosen.
    if (playCatchUp(programme))
        closeSchedule();
}

// --- catch-up

bool PlayerGuide::playCatchUp(const Programme &programme)
{
    if (!m_feed || !shown())
        return false;
    const qint64 now = m_feed->now();
    // The namespace is needed because the member catchUpAddress() hides the free function of that
    // name. An empty address means that none can be built for this programme.
    if (programme.stop > now || !canCatchUp(m_channel, programme, now)
        || tiravond::catchUpAddress(m_profile, m_channel, programme).isEmpty()) {
        if (m_hooks.message)
            m_hooks.message(tr("This programme cannot be watched again"));
        return false;
    }
    m_catchUp = programme;
    m_catchUpForms = catchUpForms(m_profile);
    // Each new catch-up starts with the first form in the list; streamFailed moves on from there.
    m_catchUpForm = 0;
    m_resumedFromDrop = false;
    emit catchUpChanged();
    openCatchUp(programme, 0);
    return true;
}

bool PlayerGuide::resumeAfterDrop(qint64 missedSeconds)
{
    if (!available() || !shown() || m_catchUp)
        return false;
    const qint64 now = m_feed->now();
    // With now at 10000 and 130 seconds missed, the drop was at 9870. In a programme that began at
    // 9000 that is 870 seconds in, cut to 840 below, so 30 seconds are seen twice.
    const qint64 droppedAt = now - missedSeconds;
    std::optional<Programme> airing;
    for (const Programme &programme : m_feed->cachedSchedule(m_channel)) {
        // The end is exclusive, so a drop on the boundary belongs to the later programme. If
        // entries overlap, the last match wins.
        if (programme.start <= droppedAt && droppedAt < programme.stop)
            airing = programme;
    }
    // The cached schedule may lack the programme, so the one on the now line is tried as well.
    if (!airing && m_line.now && m_line.now->start <= droppedAt && droppedAt < m_line.now->stop)
        airing = m_line.now;
    if (!airing || !canCatchUp(m_channel, *airing, now)
        || tiravond::catchUpAddress(m_profile, m_channel, *airing).isEmpty())
        return false;
    m_catchUp = airing;
    m_catchUpForms = catchUpForms(m_profile);
    m_catchUpForm = 0;
    // Tells streamFailed to return to live without a message.
    m_resumedFromDrop = true;
    emit catchUpChanged();
    // Catch-up addresses start on whole minutes: at most a minute is seen twice, none missed.
    openCatchUp(*airing, (droppedAt - airing->start) / 60 * 60);
    return true;
}

void PlayerGuide::streamUnderway()
{
    if (!m_catchUp || !m_catchUpAwaiting)
        return;
    // Cleared so that the form is remembered once for each opened stream, and so that a later
    // failure of it no longer moves to another form.
    m_catchUpAwaiting = false;
    rememberCatchUpForm(m_profile, m_catchUpForms.value(m_catchUpForm, CatchUpForm::Path));
}

void PlayerGuide::streamFailed()
{
    if (!m_catchUp || !m_catchUpAwaiting || !shown())
        return;
    m_catchUpAwaiting = false;
    // With two forms, a failure at index 0 opens index 1 at the same offset; a failure there finds
    // 1 + 1 < 2 false and goes back to live. openCatchUp sets the awaiting flag again for each
    // try.
    if (m_catchUpForm + 1 < m_catchUpForms.size()) {
        ++m_catchUpForm;
        openCatchUp(*m_catchUp, m_catchUpOffset);
        return;
    }
    // A resumption the customer did not ask for goes back to live without a word.
    if (m_hooks.message && !m_resumedFromDrop)
        m_hooks.message(uiText(kNotAvailable));
    returnToLive();
}

void PlayerGuide::openCatchUp(const Programme &programme, qint64 offset)
{
    // Only this copy gets the later start, which shapes the address. m_catchUp keeps the real
    // start, since positions and length are measured from it.
    Programme from = programme;
    from.start += offset;
    m_catchUpOffset = offset;
    m_catchUpAddress =
        tiravond::catchUpAddress(m_profile, m_channel, from, m_catchUpForms.value(m_catchUpForm, CatchUpForm::Path));
    // Set before the open hook runs, so an outcome reported during that call is not ignored.
    m_catchUpAwaiting = true;
    // The rest of the channel's data goes along unchanged; only the stream address differs.
    IptvItem item = m_channel;
    item.streamUrl = m_catchUpAddress;
    keep();
    if (m_hooks.open)
        m_hooks.open(item);
    emit positionChanged();
}

void PlayerGuide::returnToLive()
{
    if (!m_catchUp)
        return;
    // All catch-up state is cleared before signals and hooks run, so whatever they call sees a
    // live channel. The live stream is opened only while the page is shown.
    m_catchUp.reset();
    m_catchUpOffset = 0;
    m_catchUpAddress.clear();
    m_catchUpAwaiting = false;
    m_resumedFromDrop = false;
    emit catchUpChanged();
    emit positionChanged();
    keep();
    if (shown() && m_hooks.open)
        m_hooks.open(m_channel);
    refreshLine();
}

double PlayerGuide::catchUpPosition() const
{
    if (!m_catchUp)
        return 0.0;
    const double played = m_engine ? m_engine->positionSeconds() : 0.0;
    // The engine counts from the start of the opened stream: with an offset of 600 and 95.5
    // seconds played, the position is 695.5. Clamping keeps it within the programme if the stream
    // runs past its end.
    return std::clamp(double(m_catchUpOffset) + played, 0.0, double(m_catchUp->stop - m_catchUp->start));
}

double PlayerGuide::catchUpProgress() const
{
    if (!m_catchUp)
        return 0.0;
    return catchUpPosition() / double(m_catchUp->stop - m_catchUp->start);
}

QString PlayerGuide::catchUpPositionText() const
{
    return m_catchUp ? secondsText(catchUpPosition()) : QString();
}

QString PlayerGuide::catchUpLengthText() const
{
    return m_catchUp ? secondsText(double(m_catchUp->stop - m_catchUp->start)) : QString();
}

bool PlayerGuide::inStream(double target) const
{
    const double duration = m_engine ? m_engine->durationSeconds() : 0.0;
    // With an offset of 600 and a duration of 300, target 700 is 100 seconds in and can be
    // reached, while 950 is 350 in and cannot. A target before the offset is negative. A duration
    // under one second counts as a stream that cannot seek.
    const double within = target - double(m_catchUpOffset);
    return m_engine && duration >= 1.0 && within >= 0.0 && within <= duration;
}

void PlayerGuide::stepCatchUp(Millis step)
{
    if (!m_catchUp || !shown())
        return;
    const double length = double(m_catchUp->stop - m_catchUp->start);
    if (length <= 0.0)
        return; // a programme of no length has nowhere to go
    const double target = std::clamp(catchUpPosition() + double(step.count()) / 1000.0, 0.0, length);
    // Beyond the stream, or without a seek hook, the step becomes a fraction of the programme for
    // seekCatchUp, which can open it again elsewhere.
    if (!inStream(target) || !m_hooks.seekBy) {
        seekCatchUp(target / length);
        return;
    }
    keep();
    // The step as the stream sees it: the programme's ends hold it back.
    const double within = target - double(m_catchUpOffset);
    // At 1790 of 1800 seconds a step of 30 is clamped to 1800, so the hook gets 10000 ms, not
    // 30000.
    m_hooks.seekBy(Millis(std::llround((within - m_engine->positionSeconds()) * 1000.0)));
}

void PlayerGuide::seekCatchUp(double fraction)
{
    // A NaN would pass through the clamp below and has no defined conversion to an integer offset.
    if (!m_catchUp || !shown() || !std::isfinite(fraction))
        return;
    keep();
    const qint64 length = m_catchUp->stop - m_catchUp->start;
    const double target = std::clamp(fraction, 0.0, 1.0) * double(length);
    if (inStream(target)) {
        startGuarded(m_engine->seek(target - double(m_catchUpOffset)), this, ignoreFailure("Seeking in a programme"));
        return;
    }
    // The stream cannot seek there: open the programme again from that minute.
    const qint64 offset = std::min(qint64(target) / 60 * 60, std::max<qint64>(0, length - 60));
    // The start stays at least a minute before the end: in a programme of 3600 seconds, fraction
    // 1.0 gives min(3600, 3540), so the last minute plays. One shorter than a minute opens from 0.
    // The address form in use is kept.
    openCatchUp(*m_catchUp, offset);
}

} // namespace tiravond
