#pragma once

#include "shell/navigator.h"
#include "browse/card_models.h"
#include "core/guide/guide_feed.h"

#include <QAbstractListModel>
#include <QHash>
#include <QPointer>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

namespace tiravond {

class GuideScreen;

// The channel rows of the guide: name, logo and the programmes within the time axis.
class GuideRowsModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the guide")
public:
    enum Role { NameRole = Qt::UserRole + 1, LogoUrlRole, ProgrammesRole, FocusIndexRole, ChannelNumberRole };
    Q_ENUM(Role)

    GuideRowsModel(CardList channels, GuideFeed *feed, GuideScreen *screen);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    IptvItem channel(int row) const;
    // The programmes of a row that reach into the time axis, in order (read once per row
    // until its listings change).
    const QList<Programme> &programmes(int row) const;
    // The index in programmes(row) of the one on at `time`, or -1.
    int indexAt(int row, qint64 time) const;
    void focusMoved(int oldRow, int newRow);
    void clockMoved();
    // The listings of a channel (its guide key) changed: its rows read them again.
    void listingsChanged(const QString &key);

private:
    struct Row {
        QString key;
        QList<Programme> programmes;
    };
    const Row &rowAt(int row) const;

    CardList m_channels;
    QPointer<GuideFeed> m_feed;
    GuideScreen *m_screen;
    mutable QHash<int, Row> m_cache;
};

// The programme guide of the channels a live page shows: channels down, time across, from a
// little before now to a day ahead. One programme has the focus; the keys move it between
// programmes and channels and Enter plays it: the channel live, or a past programme of an
// archive channel as catch-up. Rows are worked out when the view asks for them, so a
// category of thousands of channels costs only the rows on screen.
class GuideScreen : public Screen {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Opened by the live page")
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(tiravond::GuideRowsModel *rows READ rows CONSTANT)
    Q_PROPERTY(int focusRow READ focusRow NOTIFY focusChanged)
    // Seconds from the start of the time axis: the focused programme (or the time cursor on a
    // channel without one) and its length.
    Q_PROPERTY(double focusX READ focusX NOTIFY focusChanged)
    Q_PROPERTY(double focusWidth READ focusWidth NOTIFY focusChanged)
    Q_PROPERTY(QString focusTitle READ focusTitle NOTIFY focusChanged)
    Q_PROPERTY(QString focusDetails READ focusDetails NOTIFY focusChanged)
    Q_PROPERTY(double nowX READ nowX NOTIFY clockChanged)
    Q_PROPERTY(double span READ span CONSTANT)
    Q_PROPERTY(double origin READ originValue CONSTANT)
    Q_PROPERTY(int pageRows READ pageRows WRITE setPageRows NOTIFY pageRowsChanged)

public:
    static constexpr qint64 kBefore = 2 * 3600; // the axis starts this long before now
    static constexpr qint64 kSpan = 26 * 3600;  // and runs this long
    static constexpr qint64 kSlot = 30 * 60;    // time marks every half hour

    // Opens the player for a channel, live or (with a programme) as catch-up.
    using PlayerMaker = std::function<Screen *(IptvItem channel, std::optional<Programme> catchUp)>;

    GuideScreen(QString title, CardList channels, GuideFeed *feed, IptvProfile profile, PlayerMaker makePlayer,
                QObject *parent = nullptr);
    ~GuideScreen() override;

    QString title() const { return m_title; }
    GuideRowsModel *rows() const { return m_rows; }
    int focusRow() const { return m_focusRow; }
    double focusX() const;
    double focusWidth() const;
    QString focusTitle() const;
    QString focusDetails() const;
    double nowX() const;
    double span() const { return double(kSpan); }
    double originValue() const { return double(m_origin); }
    qint64 origin() const { return m_origin; }
    int pageRows() const { return m_pageRows; }
    void setPageRows(int rows);

    // The focused programme, if the focused channel has one at the time cursor.
    std::optional<Programme> focusedProgramme() const;
    qint64 focusTime() const { return m_focusTime; }

    // Arrows, Page Up/Down, Home (back to now), the activation keys (play), Escape and Back
    // (close). True when the key was taken.
    Q_INVOKABLE bool handleKey(int key);
    // A click on a programme (or on the channel, index -1): focus it and play.
    Q_INVOKABLE void activateAt(int row, int index);
    Q_INVOKABLE void focusAt(int row, int index);
    // Plays the focused programme.
    Q_INVOKABLE void activate();

signals:
    void focusChanged();
    void clockChanged();
    void pageRowsChanged();

private:
    void moveRow(int delta);
    void moveProgramme(int delta);
    void setFocus(int row, qint64 time);
    QCoro::Task<void> play(IptvItem channel, std::optional<Programme> catchUp);
    QCoro::Task<void> fetchSchedule(int row);

    QString m_title;
    GuideRowsModel *m_rows = nullptr;
    QPointer<GuideFeed> m_feed;
    IptvProfile m_profile;
    PlayerMaker m_makePlayer;
    qint64 m_origin = 0;
    int m_focusRow = 0;
    qint64 m_focusTime = 0;
    int m_pageRows = 8;
    QTimer m_clock;
    QSet<QString> m_scheduleAsked;
};

} // namespace tiravond
