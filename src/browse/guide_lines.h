#pragma once

#include "core/guide/guide_feed.h"

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

namespace tiravond {

class CardGridModel;

// What the live page's channel cards read from the guide: now and next per card row. Tells
// the cards when a channel's listings change, when a minute has passed (progress moves, the
// programme on now changes) and when the grid shows other channels.
class LiveGuide : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the live page")
public:
    static constexpr int kTickMs = 30000;

    LiveGuide(GuideFeed *feed, CardGridModel *cards, QObject *parent = nullptr);

    // Now and next of a grid row, empty without a guide.
    NowAndNext lineAt(int row, QString *key = nullptr) const;
    qint64 now() const { return m_feed ? m_feed->now() : 0; }

signals:
    void channelChanged(const QString &channelKey);
    // Everything may read differently: a minute passed or the grid shows other channels.
    void allChanged();

private:
    QPointer<GuideFeed> m_feed;
    QPointer<CardGridModel> m_cards;
    QTimer m_tick;
};

// The guide line of one channel card: the title on now, how far it has run, and what is
// next. Shows nothing (present false) without a guide for the channel.
class CardGuideLine : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(tiravond::LiveGuide *guide READ guide WRITE setGuide NOTIFY guideChanged)
    Q_PROPERTY(int row READ row WRITE setRow NOTIFY rowChanged)
    Q_PROPERTY(bool present READ present NOTIFY lineChanged)
    Q_PROPERTY(QString nowTitle READ nowTitle NOTIFY lineChanged)
    Q_PROPERTY(double progress READ progress NOTIFY lineChanged)
    Q_PROPERTY(QString nextText READ nextText NOTIFY lineChanged)
public:
    using QObject::QObject;

    LiveGuide *guide() const { return m_guide; }
    void setGuide(LiveGuide *guide);
    int row() const { return m_row; }
    void setRow(int row);

    bool present() const { return m_line.now || m_line.next; }
    QString nowTitle() const { return m_line.now ? m_line.now->title : QString(); }
    double progress() const;
    // "21:00 Next title"
    QString nextText() const;

signals:
    void guideChanged();
    void rowChanged();
    void lineChanged();

private:
    void refresh();

    QPointer<LiveGuide> m_guide;
    int m_row = -1;
    QString m_key;
    NowAndNext m_line;
    qint64 m_at = 0;
};

} // namespace tiravond
