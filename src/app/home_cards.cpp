/*
 * Feeds the section cards to QML and takes over new values row by row. When the number of cards is
 * unchanged, update() compares each row with the stored one and emits dataChanged with just the
 * roles that differ, so views know which values to read again through data().
 */
#include "app/home_cards.h"

namespace tiravond {

int HomeCardModel::rowCount(const QModelIndex &parent) const
{
    // A flat list: rows have no children.
    return parent.isValid() ? 0 : int(m_cards.size());
}

QVariant HomeCardModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_cards.size())
        return {};
    const HomeCard &card = m_cards[index.row()];
    switch (role) {
    case KindRole:
        return int(card.kind);
    case TitleRole:
        return card.title;
    case RefreshingRole:
        return card.refreshing;
    case ProgressRole:
        return card.progress;
    case LockedRole:
        return card.locked;
    default:
        return {};
    }
}

QHash<int, QByteArray> HomeCardModel::roleNames() const
{
    return {{KindRole, "kind"},
            {TitleRole, "title"},
            {RefreshingRole, "refreshing"},
            {ProgressRole, "progress"},
            {LockedRole, "locked"}};
}

void HomeCardModel::update(QList<HomeCard> cards)
{
    // Rows are matched by position, so a different count, as in the first fill, needs a full
    // reset.
    if (cards.size() != m_cards.size()) {
        beginResetModel();
        m_cards = std::move(cards);
        endResetModel();
        return;
    }
    for (qsizetype row = 0; row < cards.size(); ++row) {
        const HomeCard &now = cards[row];
        HomeCard &was = m_cards[row];
        QList<int> roles;
        if (now.kind != was.kind)
            roles << KindRole;
        if (now.title != was.title)
            roles << TitleRole;
        if (now.refreshing != was.refreshing)
            roles << RefreshingRole;
        if (now.progress != was.progress)
            roles << ProgressRole;
        if (now.locked != was.locked)
            roles << LockedRole;
        // Stored before the signal, because views may call data() while handling it.
        was = now;
        if (!roles.isEmpty())
            emit dataChanged(index(int(row)), index(int(row)), roles);
    }
}

} // namespace tiravond
