#pragma once

#include "core/models.h"

#include <QAbstractListModel>
#include <QList>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace tiravond {

// What one section card of the home screen shows.
struct HomeCard {
    MediaKind kind = MediaKind::live;
    QString title;
    bool refreshing = false;
    int progress = 0;
    bool locked = true;

    friend bool operator==(const HomeCard &, const HomeCard &) = default;
};

// The home screen's three section cards. An update changes the values of the rows in place,
// so the view keeps its cards, and with them the keyboard focus, through every step of a
// refresh and its failure.
class HomeCardModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the home screen")
public:
    enum Role { KindRole = Qt::UserRole + 1, TitleRole, RefreshingRole, ProgressRole, LockedRole };
    Q_ENUM(Role)

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void update(QList<HomeCard> cards);
    const QList<HomeCard> &cards() const { return m_cards; }

private:
    QList<HomeCard> m_cards;
};

} // namespace tiravond
