/*
 * Lays channels out as rows over a fixed 26-hour axis and keeps one focus on it, stored as a row
 * and a moment in time. The rows model reads programmes from the feed the first time a row is
 * asked for, caches them, and drops them when the listings change or the clock ticks. The screen
 * looks up the focused programme in that cache each time, so keys, clicks and refreshed listings
 * all work from the same lists. Moving to another row also starts the fetch of that channel's
 * whole schedule, which comes back through listingsChanged(). Activation turns the focus into a
 * player, live or catch-up.
 */
#include "browse/guide_view.h"

#include "player/desktop_player_page.h"
#include "shell/activation.h"

#include <QVariantMap>

#include <algorithm>

namespace tiravond {

// --- rows

GuideRowsModel::GuideRowsModel(CardList channels, GuideFeed *feed, GuideScreen *screen)
    : QAbstractListModel(screen), m_channels(std::move(channels)), m_feed(feed), m_screen(screen)
{
    if (feed)
        connect(feed, &GuideFeed::changed, this, &GuideRowsModel::listingsChanged);
}

int GuideRowsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_channels.size());
}

IptvItem GuideRowsModel::channel(int row) const
{
    if (row < 0 || row >= m_channels.size())
        return {};
    return m_channels.item(row);
}

// Reads a row on first use and serves it from m_cache afterwards. The reference points into the
// hash, so it holds only until the cache is next inserted into or cleared: use it at once, or copy
// what must last. A row outside the list gets a shared empty entry.
const GuideRowsModel::Row &GuideRowsModel::rowAt(int row) const
{
    static const Row kNone;
    if (row < 0 || row >= m_channels.size())
        return kNone;
    auto found = m_cache.find(row);
    if (found != m_cache.end())
        return *found;
    Row entry;
    const IptvItem item = channel(row);
    if (item.kind == MediaKind::live && m_feed) {
        entry.key = guideKey(item);
        // Asking for now and next also fetches the short listing of a channel not known yet.
        const NowAndNext line = m_feed->nowAndNext(item);
        QList<Programme> all = m_feed->cachedSchedule(item);
        // Until the whole schedule is cached, the row makes do with now and next, so it can show
        // at most two programmes.
        if (all.isEmpty()) {
            if (line.now)
                all.append(*line.now);
            if (line.next)
                all.append(*line.next);
        }
        const qint64 from = m_screen->origin();
        const qint64 to = from + GuideScreen::kSpan;
        for (Programme &programme : all) {
            // Keeps whatever overlaps the axis: one that ends exactly at the origin is out, one
            // that began before it stays with its real times. Cutting to the edges is left to
            // data(), so the span text still tells the true hours.
            if (programme.stop > from && programme.start < to)
                entry.programmes.append(std::move(programme));
        }
    }
    // An empty result is cached too, so a channel without listings is not read again until
    // listingsChanged() or clockMoved() drops its row.
    return *m_cache.insert(row, std::move(entry));
}

const QList<Programme> &GuideRowsModel::programmes(int row) const
{
    return rowAt(row).programmes;
}

int GuideRowsModel::indexAt(int row, qint64 time) const
{
    const QList<Programme> &list = programmes(row);
    for (int i = 0; i < list.size(); ++i) {
        if (list.at(i).isOnAt(time))
            return i;
    }
    return -1;
}

QVariant GuideRowsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_channels.size())
        return {};
    const int row = index.row();
    switch (role) {
    case NameRole:
        return channel(row).name;
    case LogoUrlRole:
        return channel(row).logoUrl.value_or(QString());
    case ChannelNumberRole:
        return channel(row).channelNumber.value_or(QString());
    case FocusIndexRole:
        return row == m_screen->focusRow() ? indexAt(row, m_screen->focusTime()) : -1;
    case ProgrammesRole: {
        const IptvItem item = channel(row);
        const qint64 now = m_feed ? m_feed->now() : 0;
        const qint64 from = m_screen->origin();
        const qint64 to = from + GuideScreen::kSpan;
        QVariantList list;
        for (const Programme &programme : programmes(row)) {
            // Cuts the block to the axis, in seconds. With the origin at 12:30, a programme from
            // 12:00 to 13:00 gets x 0 and w 1800. The filter in rowAt() guarantees that some width
            // is left.
            const qint64 start = std::max(programme.start, from);
            const qint64 stop = std::min(programme.stop, to);
            list.append(QVariantMap{
                {QStringLiteral("x"), double(start - from)},
                {QStringLiteral("w"), double(stop - start)},
                {QStringLiteral("title"), programme.title},
                {QStringLiteral("span"), guideSpanText(programme)},
                {QStringLiteral("past"), programme.stop <= now},
                {QStringLiteral("onNow"), programme.isOnAt(now)},
                {QStringLiteral("catchUp"), programme.stop <= now && canCatchUp(item, programme, now)},
            });
        }
        return list;
    }
    default:
        return {};
    }
}

QHash<int, QByteArray> GuideRowsModel::roleNames() const
{
    return {
        {NameRole, "name"},
        {LogoUrlRole, "logoUrl"},
        {ProgrammesRole, "programmes"},
        {FocusIndexRole, "focusIndex"},
        {ChannelNumberRole, "channelNumber"},
    };
}

void GuideRowsModel::focusMoved(int oldRow, int newRow)
{
    for (int row : {oldRow, newRow}) {
        if (row >= 0 && row < m_channels.size())
            emit dataChanged(index(row), index(row), {FocusIndexRole});
    }
}

// Drops every cached row, because what is on now, and with it the now and next fallback, depends
// on the time. Rows are read again as the view asks for them.
void GuideRowsModel::clockMoved()
{
    m_cache.clear();
    // Without rows the last index below would be -1.
    if (!m_channels.size())
        return;
    emit dataChanged(index(0), index(int(m_channels.size()) - 1), {ProgrammesRole, FocusIndexRole});
}

void GuideRowsModel::listingsChanged(const QString &key)
{
    // An empty key stands for all channels.
    if (key.isEmpty()) {
        clockMoved();
        return;
    }
    // Only rows read so far can show the channel; the rest read it when they come into view.
    QList<int> rows;
    // The rows are gathered first, since removing entries while iterating would invalidate the
    // iterator. A channel may sit in several rows, so the search does not stop at the first.
    for (auto it = m_cache.cbegin(); it != m_cache.cend(); ++it) {
        if (it->key == key)
            rows.append(it.key());
    }
    for (int row : rows) {
        // Removed before the signal, so that a view reading the row in response gets the new
        // listings and not the cached ones.
        m_cache.remove(row);
        emit dataChanged(index(row), index(row), {ProgrammesRole, FocusIndexRole});
    }
}

// --- screen

GuideScreen::GuideScreen(QString title, CardList channels, GuideFeed *feed, IptvProfile profile, PlayerMaker makePlayer,
                         QObject *parent)
    : Screen(QUrl(QStringLiteral("qrc:/Tiravond/Browse/GuideView.qml")), parent)
    , m_title(std::move(title))
    , m_feed(feed)
    , m_profile(std::move(profile))
    , m_makePlayer(std::move(makePlayer))
{
    const qint64 now = feed ? feed->now() : QDateTime::currentSecsSinceEpoch();
    // Rounds down to the half hour, then goes two hours back: at 14:47 the axis starts at 12:30
    // and ends at 14:30 the next day. The origin stays put while the guide is open; only nowX()
    // moves along it.
    m_origin = now - now % kSlot - kBefore;
    m_focusTime = now;
    m_rows = new GuideRowsModel(std::move(channels), feed, this);
    // Title, details, position and width of the focus come from the row's programmes, so a change
    // to that row must announce them as well.
    connect(m_rows, &QAbstractItemModel::dataChanged, this, [this](const QModelIndex &from, const QModelIndex &to) {
        if (from.row() <= m_focusRow && m_focusRow <= to.row())
            emit focusChanged();
    });
    m_clock.setInterval(30000);
    connect(&m_clock, &QTimer::timeout, this, [this] {
        m_rows->clockMoved();
        emit clockChanged();
    });
    m_clock.start();
    // setFocus() fetches only when the row changes, so the row focused at opening needs its own
    // request.
    startGuarded(fetchSchedule(m_focusRow), this, reportOnScreen(this, "Fetching a schedule"));
}

GuideScreen::~GuideScreen() = default;

void GuideScreen::setPageRows(int rows)
{
    // At least one row, or Page Up and Page Down would not move.
    rows = std::max(1, rows);
    if (rows == m_pageRows)
        return;
    m_pageRows = rows;
    emit pageRowsChanged();
}

// Looked up from the row and time on each call instead of keeping an index, which would point at
// another programme once a fuller schedule replaces the list.
std::optional<Programme> GuideScreen::focusedProgramme() const
{
    const int index = m_rows->indexAt(m_focusRow, m_focusTime);
    if (index < 0)
        return std::nullopt;
    return m_rows->programmes(m_focusRow).at(index);
}

double GuideScreen::focusX() const
{
    if (const auto programme = focusedProgramme())
        return double(std::max(programme->start, m_origin) - m_origin);
    return double(m_focusTime - m_origin);
}

// The visible part of the programme, cut the same way as its block in data(); half an hour at the
// time cursor where nothing is listed.
double GuideScreen::focusWidth() const
{
    if (const auto programme = focusedProgramme())
        return double(std::min(programme->stop, m_origin + kSpan) - std::max(programme->start, m_origin));
    return double(kSlot);
}

QString GuideScreen::focusTitle() const
{
    if (const auto programme = focusedProgramme())
        return programme->title;
    return m_rows->channel(m_focusRow).name;
}

QString GuideScreen::focusDetails() const
{
    const auto programme = focusedProgramme();
    if (!programme)
        return {};
    QString text = guideSpanText(*programme);
    if (!programme->description.isEmpty())
        text += QStringLiteral("  ·  ") + programme->description;
    return text;
}

double GuideScreen::nowX() const
{
    const qint64 now = m_feed ? m_feed->now() : QDateTime::currentSecsSinceEpoch();
    return double(now - m_origin);
}

// The one place that moves the focus after construction. Both values are clamped, so callers may
// pass a row or time past either end; the last valid time is one second before the axis ends.
void GuideScreen::setFocus(int row, qint64 time)
{
    const int count = m_rows->rowCount();
    if (count == 0)
        return;
    row = std::clamp(row, 0, count - 1);
    time = std::clamp(time, m_origin, m_origin + kSpan - 1);
    if (row == m_focusRow && time == m_focusTime)
        return;
    const int oldRow = m_focusRow;
    // Both fields are set before focusMoved(), because the model reads them back to work out the
    // focus index.
    m_focusRow = row;
    m_focusTime = time;
    m_rows->focusMoved(oldRow, row);
    emit focusChanged();
    if (row != oldRow)
        startGuarded(fetchSchedule(row), this, reportOnScreen(this, "Fetching a schedule"));
}

void GuideScreen::moveRow(int delta)
{
    setFocus(m_focusRow + delta, m_focusTime);
}

// Steps by programme where there is one and by half hours where nothing is listed. With 20:00 to
// 21:00 focused and the next starting at 21:15, Right jumps the gap to 21:15. A focused programme
// with nothing beyond it keeps the focus.
void GuideScreen::moveProgramme(int delta)
{
    const QList<Programme> &list = m_rows->programmes(m_focusRow);
    if (delta > 0) {
        // The first programme that starts after the time cursor's programme (or the cursor).
        const auto focused = focusedProgramme();
        const qint64 after = focused ? focused->stop : m_focusTime + 1;
        for (const Programme &programme : list) {
            if (programme.start >= after) {
                setFocus(m_focusRow, std::max(programme.start, m_origin));
                return;
            }
        }
        // Nothing listed later: move by a half hour, so the axis still scrolls.
        if (!focused)
            setFocus(m_focusRow, m_focusTime + kSlot);
    } else {
        const auto focused = focusedProgramme();
        const qint64 before = focused ? focused->start : m_focusTime;
        // Walks from the latest back, so the first one that has ended by then is the nearest
        // earlier one. This relies on the list being in time order.
        for (auto it = list.crbegin(); it != list.crend(); ++it) {
            if (it->stop <= before) {
                // A programme that began before the axis gets the cursor at the origin, where it
                // is still running.
                setFocus(m_focusRow, std::max(it->start, m_origin));
                return;
            }
        }
        if (!focused)
            setFocus(m_focusRow, m_focusTime - kSlot);
    }
}

bool GuideScreen::handleKey(int key)
{
    switch (key) {
    case Qt::Key_Left:
        moveProgramme(-1);
        return true;
    case Qt::Key_Right:
        moveProgramme(1);
        return true;
    case Qt::Key_Up:
        moveRow(-1);
        return true;
    case Qt::Key_Down:
        moveRow(1);
        return true;
    case Qt::Key_PageUp:
        moveRow(-m_pageRows);
        return true;
    case Qt::Key_PageDown:
        moveRow(m_pageRows);
        return true;
    case Qt::Key_Home:
        setFocus(m_focusRow, m_feed ? m_feed->now() : m_focusTime);
        return true;
    case Qt::Key_Escape:
    case Qt::Key_Back:
        close();
        return true;
    default:
        if (isActivationKey(key)) {
            activate();
            return true;
        }
        return false;
    }
}

void GuideScreen::focusAt(int row, int index)
{
    const QList<Programme> &list = m_rows->programmes(row);
    // An index outside the list, such as -1 for a click on the channel itself, moves to the row
    // and keeps the time cursor.
    if (index >= 0 && index < list.size())
        setFocus(row, std::max(list.at(index).start, m_origin));
    else
        setFocus(row, m_focusTime);
}

void GuideScreen::activateAt(int row, int index)
{
    focusAt(row, index);
    activate();
}

void GuideScreen::activate()
{
    const IptvItem channel = m_rows->channel(m_focusRow);
    if (channel.kind != MediaKind::live || !channel.streamUrl)
        return;
    const auto programme = focusedProgramme();
    const qint64 now = m_feed ? m_feed->now() : QDateTime::currentSecsSinceEpoch();
    // Only a finished programme leads to catch-up or the message. One that is on now, one still to
    // come, or an empty spot all play the channel live.
    if (programme && programme->stop <= now) {
        if (canCatchUp(channel, *programme, now)) {
            startGuarded(play(channel, *programme), this, reportOnScreen(this, "Playing a programme"));
        } else if (navigator()) {
            navigator()->showMessage(tr("This programme cannot be watched again"));
        }
        return;
    }
    startGuarded(play(channel, std::nullopt), this, reportOnScreen(this, "Playing a channel"));
}

QCoro::Task<void> GuideScreen::play(IptvItem channel, std::optional<Programme> catchUp)
{
    if (!isShown() || !m_makePlayer)
        co_return;
    // Copied before the channel is moved into the player maker, since followPlayedItem() needs it
    // afterwards.
    const IptvItem opened = channel;
    Screen *player = m_makePlayer(std::move(channel), std::move(catchUp));
    if (!player)
        co_return;
    // Back from zapping, the channel last watched has the focus, at the time now; set as the
    // player goes, before the guide takes keys again.
    const auto played = followPlayedItem(player, opened);
    connect(player, &Screen::closed, this, [this, played] {
        for (int row = 0; row < m_rows->rowCount(); ++row) {
            if (m_rows->channel(row).sameItemAs(*played)) {
                const qint64 now = m_feed ? m_feed->now() : QDateTime::currentSecsSinceEpoch();
                // If the row is unchanged the time cursor stays, so returning from a catch-up
                // lands on the same programme. A channel that is not among the rows leaves the
                // focus alone.
                setFocus(row, row == m_focusRow ? m_focusTime : now);
                return;
            }
        }
    });
    co_await navigator()->push(player);
}

QCoro::Task<void> GuideScreen::fetchSchedule(int row)
{
    // The focused channel's whole schedule (several days), once per channel while the guide is open.
    const IptvItem channel = m_rows->channel(row);
    if (channel.kind != MediaKind::live || !m_feed)
        co_return;
    const QString key = guideKey(channel);
    if (m_scheduleAsked.contains(key))
        co_return;
    // Marked before waiting, so coming back to the row during the fetch does not start a second
    // one.
    m_scheduleAsked.insert(key);
    // The screen may be closed and destroyed during the wait, so members are touched again only
    // after this pointer is checked.
    QPointer<GuideScreen> self(this);
    co_await m_feed->schedule(channel);
    // The service announces what it stored with changed(); reading the row again costs
    // little and covers a source that keeps the schedule without saying so.
    if (self)
        m_rows->listingsChanged(key);
}

} // namespace tiravond
