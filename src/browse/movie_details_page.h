#pragma once

#include "shell/navigator.h"
#include "browse/browse_services.h"
#include "core/models.h"
#include "core/provider_records.h"

#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

#include <optional>

namespace tiravond {

// What a movie is before it plays: the catalog row's fields at once, then the provider's
// information (asked for once per movie and account in a run), with the actions that apply:
// play or resume and start over, the download or its state, the favourite, the trailer.
class MovieDetailsPage : public Screen {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the movie page")
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString poster READ poster NOTIFY changed)
    Q_PROPERTY(QString backdrop READ backdrop NOTIFY changed)
    Q_PROPERTY(QString facts READ facts NOTIFY changed)
    Q_PROPERTY(QString genre READ genre NOTIFY changed)
    Q_PROPERTY(QString director READ director NOTIFY changed)
    Q_PROPERTY(QString cast READ cast NOTIFY changed)
    Q_PROPERTY(QString plot READ plot NOTIFY changed)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(double progress READ progress NOTIFY changed)
    Q_PROPERTY(QVariantList actions READ actionRows NOTIFY changed)
    // The keys of the actions alone: changes only when an action comes or goes, so the
    // buttons (and the focus on one) stay while a text changes.
    Q_PROPERTY(QStringList actionKeys READ actionKeys NOTIFY actionKeysChanged)
public:
    static inline const QString kPlay = QStringLiteral("play");
    static inline const QString kResume = QStringLiteral("resume");
    static inline const QString kStartOver = QStringLiteral("startOver");
    static inline const QString kDownload = QStringLiteral("download");
    static inline const QString kDownloadState = QStringLiteral("downloadState");
    static inline const QString kPlayOffline = QStringLiteral("playOffline");
    static inline const QString kFavourite = QStringLiteral("favourite");
    static inline const QString kTrailer = QStringLiteral("trailer");

    MovieDetailsPage(IptvItem movie, IptvProfile profile, BrowseServicesPtr services, QObject *parent = nullptr);
    ~MovieDetailsPage() override;

    const IptvItem &movie() const { return m_movie; }
    QString title() const { return m_movie.name; }
    QString poster() const;
    QString backdrop() const;
    // Year, length and rating on one line, as far as known.
    QString facts() const;
    QString genre() const { return m_details.genre; }
    QString director() const { return m_details.director; }
    QString cast() const { return m_details.cast; }
    QString plot() const;
    bool loading() const { return m_loading; }
    // The saved position as a share of the length (0 without one).
    double progress() const;
    const std::optional<TitleDetails> &details() const { return m_fetched; }

    struct Action {
        QString key;
        QString text;
        QString icon;
    };
    // In order: Play, or Resume at and Start over; the download, its state or Play offline;
    // the favourite; the trailer when the provider names one.
    QList<Action> actions() const;
    QVariantList actionRows() const;
    QStringList actionKeys() const { return m_actionKeys; }
    Q_INVOKABLE void runAction(const QString &key);

    // "12:34", "1:02:03".
    static QString clockText(Millis position);
    // "1 h 32 min", "45 min".
    static QString lengthText(Millis length);
    // Forgets the information asked for so far (sign-out, tests).
    static void clearCache();

signals:
    void changed();
    void actionKeysChanged();

private:
    void start();
    QCoro::Task<void> _loadDetails();
    QCoro::Task<void> _loadPersonalState();
    QCoro::Task<void> _play(IptvItem item);
    QCoro::Task<void> _toggleFavourite();
    void applyDetails(const TitleDetails &details);
    void notify();

    IptvItem m_movie;
    IptvProfile m_profile;
    BrowseServicesPtr m_services;
    TitleDetails m_details;
    std::optional<TitleDetails> m_fetched;
    bool m_started = false;
    bool m_loading = true;
    std::optional<Millis> m_resume;
    std::optional<Millis> m_resumeLength;
    bool m_favourite = false;
    std::optional<IptvItem> m_offline;
    bool m_busy = false; // a favourite change is being written
    QStringList m_actionKeys;
};

} // namespace tiravond
