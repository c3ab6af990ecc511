#pragma once

#include "core/models.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

#include <QCoroTask>

#include <optional>

namespace tiravond {

class SecureProfileStore;

inline const QString kSubtitlesOff = QStringLiteral("off");
inline const QString kStartAtHome = QStringLiteral("home");

// The customer's preferences for one account.
struct CustomerPreferences {
    // Language codes (ISO 639-1, "en"); empty: the stream's own choice. Subtitles may also be
    // kSubtitlesOff.
    QString audioLanguage;
    QString subtitleLanguage;
    int subtitleSize = 100; // percent of the standard size
    // On a dark box; without it the letters carry an outline.
    bool subtitleBackground = true;
    // A title opened again gets the tracks chosen for it last time.
    bool rememberTracks = true;
    // kStartAtHome or a section's kind name ("live", "movie", "series").
    QString startSection = kStartAtHome;
    bool clock12Hour = true;
    // Minutes added to the guide's times; nullopt: the provider's time zone decides.
    std::optional<int> guideOffsetMinutes;

    friend bool operator==(const CustomerPreferences &, const CustomerPreferences &) = default;
};

// Whether two language codes name one language ("en", "eng", "EN").
bool sameLanguage(const QString &a, const QString &b);

// A track as a title's memory names it across openings: "no", or its language and title, or
// (an external subtitle file) its address.
struct TrackChoice {
    bool off = false;
    QString language;
    QString title;
    QString url;

    friend bool operator==(const TrackChoice &, const TrackChoice &) = default;
};

struct TitleTracks {
    QString key; // kind:id
    std::optional<TrackChoice> audio;
    std::optional<TrackChoice> subtitle;

    friend bool operator==(const TitleTracks &, const TitleTracks &) = default;
};

// The signed-in account's preferences and the tracks chosen per title, kept in the protected
// store and read once. The player reads the current account's through current().
class AccountSettings : public QObject {
    Q_OBJECT
public:
    AccountSettings(SecureProfileStore *store, IptvProfile account, QObject *parent = nullptr);
    ~AccountSettings() override;

    // The signed-in account's settings (null when none is signed in): set by the home screen
    // while it is shown.
    static AccountSettings *current();
    static void setCurrent(AccountSettings *settings);

    bool loaded() const { return m_loaded; }
    QCoro::Task<void> load();
    const CustomerPreferences &preferences() const { return m_preferences; }
    // Stored at once; `changed` follows.
    QCoro::Task<void> setPreferences(CustomerPreferences preferences);

    // The title's remembered tracks (none while remembering is off).
    std::optional<TitleTracks> tracksFor(const IptvItem &item) const;
    // Remembers one choice for the title (nothing while remembering is off); the most recent
    // kTitlesKept titles are kept.
    QCoro::Task<void> rememberTrack(IptvItem item, bool subtitle, TrackChoice choice);
    const QList<TitleTracks> &titles() const { return m_titles; }
    QCoro::Task<void> setTitles(QList<TitleTracks> titles);

    static QByteArray preferencesToJson(const CustomerPreferences &preferences);
    // Unreadable values read as the defaults.
    static CustomerPreferences preferencesFromJson(const QByteArray &json);
    static QByteArray titlesToJson(const QList<TitleTracks> &titles);
    static QList<TitleTracks> titlesFromJson(const QByteArray &json);
    static QString titleKey(const IptvItem &item);
    static QString preferencesKey(const IptvProfile &account);
    static QString titlesKey(const IptvProfile &account);
    static constexpr const char *kPreferencesPrefix = "tiravond_preferences_v1_";
    static constexpr const char *kTitlesPrefix = "tiravond_title_tracks_v1_";
    static constexpr int kTitlesKept = 300;

signals:
    void changed();

private:
    SecureProfileStore *m_store;
    IptvProfile m_account;
    CustomerPreferences m_preferences;
    QList<TitleTracks> m_titles;
    bool m_loaded = false;
};

} // namespace tiravond
