/*
 * Gives each channel card its line of what is on now and next. LiveGuide gathers listing changes,
 * grid changes and a timer into two signals, one for a single channel and one for all. Each
 * CardGuideLine answers them by reading its own row again through lineAt, and keeps the channel
 * key it got there to skip news about other channels.
 */
#include "browse/guide_lines.h"

#include "browse/card_models.h"

namespace tiravond {

LiveGuide::LiveGuide(GuideFeed *feed, CardGridModel *cards, QObject *parent)
    : QObject(parent), m_feed(feed), m_cards(cards)
{
    if (feed)
        connect(feed, &GuideFeed::changed, this, [this](const QString &key) {
            if (key.isEmpty())
                emit allChanged();
            else
                emit channelChanged(key);
        });
    if (cards) {
        connect(cards, &QAbstractItemModel::modelReset, this, &LiveGuide::allChanged);
        connect(cards, &QAbstractItemModel::rowsInserted, this, &LiveGuide::allChanged);
        connect(cards, &QAbstractItemModel::rowsRemoved, this, &LiveGuide::allChanged);
        // Another category refills the cards in place: a row may now show another channel.
        connect(cards, &QAbstractItemModel::dataChanged, this,
                [this](const QModelIndex &, const QModelIndex &, const QList<int> &roles) {
                    if (roles.isEmpty() || roles.contains(CardGridModel::NameRole))
                        emit allChanged();
                });
    }
    m_tick.setInterval(kTickMs);
    connect(&m_tick, &QTimer::timeout, this, &LiveGuide::allChanged);
    // Without a feed each line is empty, so the timer never runs.
    if (feed)
        m_tick.start();
}

NowAndNext LiveGuide::lineAt(int row, QString *key) const
{
    if (!m_feed || !m_cards || row < 0 || row >= m_cards->count())
        return {};
    const IptvItem channel = m_cards->itemAt(row);
    if (channel.kind != MediaKind::live)
        return {};
    // Written only for a live channel; otherwise the caller's string keeps its old value.
    if (key)
        *key = guideKey(channel);
    return m_feed->nowAndNext(channel);
}

void CardGuideLine::setGuide(LiveGuide *guide)
{
    if (guide == m_guide)
        return;
    // Drops the old guide's connections, or its signals would still refresh this card.
    if (m_guide)
        disconnect(m_guide, nullptr, this, nullptr);
    m_guide = guide;
    if (guide) {
        connect(guide, &LiveGuide::allChanged, this, &CardGuideLine::refresh);
        connect(guide, &LiveGuide::channelChanged, this, [this](const QString &key) {
            if (key == m_key)
                refresh();
        });
    }
    emit guideChanged();
    refresh();
}

void CardGuideLine::setRow(int row)
{
    if (row == m_row)
        return;
    m_row = row;
    emit rowChanged();
    refresh();
}

double CardGuideLine::progress() const
{
    return m_line.now ? m_line.now->progressAt(m_at) : 0.0;
}

QString CardGuideLine::nextText() const
{
    return guideNextText(m_line);
}

void CardGuideLine::refresh()
{
    // A card gets its guide and its row one after the other: read once it has both.
    if (m_row < 0 && m_line.now == std::nullopt && m_line.next == std::nullopt)
        return;
    // Cleared first because lineAt may leave it alone, and the card would then keep reacting to
    // its former channel.
    m_key.clear();
    m_line = m_guide ? m_guide->lineAt(m_row, &m_key) : NowAndNext{};
    // The time is stored with the line, so progress is worked out for the moment of this read.
    m_at = m_guide ? m_guide->now() : 0;
    emit lineChanged();
}

} // namespace tiravond
