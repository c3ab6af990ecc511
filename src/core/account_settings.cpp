/*
 * Keeps one account's preferences and its per-title track choices in memory and mirrors them as
 * compact JSON in a key-value store. load() fills both from the store, tracksFor() answers from
 * memory, and rememberTrack() builds a new title list that it hands to setTitles(). Both setters
 * write to the store first, then replace the member and emit changed(). JSON read back is checked
 * field by field, so a bad value costs that field and not the rest. A process-wide pointer gives
 * other code the current instance without owning it.
 */
#include "core/account_settings.h"

#include "core/errors.h"
#include "core/platform/key_value_store.h"
#include "core/secure_profile_store.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QPointer>
#include <QRegularExpression>

#include <algorithm>
#include <iterator>

namespace tiravond {

namespace {

QPointer<AccountSettings> &currentSettings()
{
    // A QPointer turns null when its object is destroyed, so current() gives null afterwards even
    // if nobody called setCurrent(nullptr).
    static QPointer<AccountSettings> settings;
    return settings;
}

// The password takes no part, so changing it keeps the stored settings. The newline keeps the two
// fields apart: "ab" with "c" and "a" with "bc" hash differently. Of the 64 hex digits the first
// 32 (128 bits) are kept; changing the text or the length would orphan what is already stored.
QString accountDigest(const IptvProfile &account)
{
    // Store keys are not sealed: they carry a digest of the account, never its user name.
    const QByteArray identity = account.serverUrl.toUtf8() + '\n' + account.username.toUtf8();
    return QString::fromLatin1(QCryptographicHash::hash(identity, QCryptographicHash::Sha256).toHex().left(32));
}

// The sizes accepted on reading, in percent; a preference saved with a size outside this list
// reads back as the default.
const int kSubtitleSizes[] = {50, 75, 100, 125, 150, 200, 300};

// Fields at their default are left out, so a default choice becomes {}. That still reads back as a
// choice, unlike an absent one, which gives nullopt.
QJsonObject choiceToJson(const TrackChoice &choice)
{
    QJsonObject object;
    if (choice.off)
        object.insert(QStringLiteral("off"), true);
    if (!choice.language.isEmpty())
        object.insert(QStringLiteral("language"), choice.language);
    if (!choice.title.isEmpty())
        object.insert(QStringLiteral("title"), choice.title);
    if (!choice.url.isEmpty())
        object.insert(QStringLiteral("url"), choice.url);
    return object;
}

std::optional<TrackChoice> choiceFromJson(const QJsonValue &value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    TrackChoice choice;
    choice.off = object.value(QStringLiteral("off")).toBool();
    choice.language = object.value(QStringLiteral("language")).toString();
    choice.title = object.value(QStringLiteral("title")).toString();
    choice.url = object.value(QStringLiteral("url")).toString();
    return choice;
}

} // namespace

// Both codes are mapped to Qt's language value, from two- or three-letter forms alike: "EN" and
// "eng" both give English. An empty or unknown code maps to AnyLanguage and matches nothing, not
// even the same text.
bool sameLanguage(const QString &a, const QString &b)
{
    const QLocale::Language first = QLocale::codeToLanguage(a.trimmed().toLower(), QLocale::AnyLanguageCode);
    return first != QLocale::AnyLanguage && first == QLocale::codeToLanguage(b.trimmed().toLower(), QLocale::AnyLanguageCode);
}

AccountSettings::AccountSettings(SecureProfileStore *store, IptvProfile account, QObject *parent)
    : QObject(parent)
    , m_store(store)
    , m_account(std::move(account))
{
}

AccountSettings::~AccountSettings() = default;

AccountSettings *AccountSettings::current()
{
    return currentSettings();
}

void AccountSettings::setCurrent(AccountSettings *settings)
{
    currentSettings() = settings;
}

QString AccountSettings::preferencesKey(const IptvProfile &account)
{
    return QString::fromLatin1(kPreferencesPrefix) + accountDigest(account);
}

QString AccountSettings::titlesKey(const IptvProfile &account)
{
    return QString::fromLatin1(kTitlesPrefix) + accountDigest(account);
}

// The kind is part of the key, as in "movie:42", so the same id under two kinds is remembered
// separately.
QString AccountSettings::titleKey(const IptvItem &item)
{
    return mediaKindName(item.kind) + QLatin1Char(':') + item.id;
}

QCoro::Task<void> AccountSettings::load()
{
    QPointer<AccountSettings> self(this);
    std::optional<QString> preferences;
    std::optional<QString> titles;
    if (m_store) {
        // Unreadable values leave the defaults; they stay stored for a later start.
        try {
            preferences = co_await m_store->keyValueStore()->read(preferencesKey(m_account));
        } catch (const Failure &) {
        }
        try {
            titles = co_await m_store->keyValueStore()->read(titlesKey(m_account));
        } catch (const Failure &) {
        }
    }
    if (!self)
        co_return;
    // A missing value leaves its member as it was. The settings count as loaded even when there is
    // no store or both reads failed.
    if (preferences)
        m_preferences = preferencesFromJson(preferences->toUtf8());
    if (titles)
        m_titles = titlesFromJson(titles->toUtf8());
    m_loaded = true;
    emit changed();
}

// If the write throws, the preferences in memory stay as they were and changed() is not emitted.
// Without a store they last as long as this object.
QCoro::Task<void> AccountSettings::setPreferences(CustomerPreferences preferences)
{
    if (m_store)
        co_await m_store->keyValueStore()->write(preferencesKey(m_account),
                                                 QString::fromUtf8(preferencesToJson(preferences)));
    m_preferences = std::move(preferences);
    emit changed();
}

std::optional<TitleTracks> AccountSettings::tracksFor(const IptvItem &item) const
{
    if (!m_preferences.rememberTracks)
        return std::nullopt;
    const QString key = titleKey(item);
    for (const TitleTracks &title : m_titles) {
        if (title.key == key)
            return title;
    }
    return std::nullopt;
}

QCoro::Task<void> AccountSettings::rememberTrack(IptvItem item, bool subtitle, TrackChoice choice)
{
    if (!m_preferences.rememberTracks)
        co_return;
    const QString key = titleKey(item);
    // Starts with no choices; an existing entry replaces it below, so setting a subtitle keeps the
    // audio choice made earlier, and the other way round.
    TitleTracks title{key, std::nullopt, std::nullopt};
    for (qsizetype i = 0; i < m_titles.size(); ++i) {
        if (m_titles.at(i).key == key) {
            // Taken out and not just copied, because the title is put back at the front and must
            // not appear twice.
            title = m_titles.takeAt(i);
            break;
        }
    }
    (subtitle ? title.subtitle : title.audio) = choice;
    QList<TitleTracks> titles = m_titles;
    titles.prepend(title);
    // The newest title is first, so the cut falls on the one unused longest: with 300 kept, a new
    // title makes 301 and the last is dropped.
    if (titles.size() > kTitlesKept)
        titles.resize(kTitlesKept);
    co_await setTitles(std::move(titles));
}

QCoro::Task<void> AccountSettings::setTitles(QList<TitleTracks> titles)
{
    if (m_store)
        co_await m_store->keyValueStore()->write(titlesKey(m_account), QString::fromUtf8(titlesToJson(titles)));
    m_titles = std::move(titles);
    emit changed();
}

QByteArray AccountSettings::preferencesToJson(const CustomerPreferences &p)
{
    QJsonObject object{
        {QStringLiteral("audioLanguage"), p.audioLanguage},
        {QStringLiteral("subtitleLanguage"), p.subtitleLanguage},
        {QStringLiteral("subtitleSize"), p.subtitleSize},
        {QStringLiteral("subtitleBackground"), p.subtitleBackground},
        {QStringLiteral("rememberTracks"), p.rememberTracks},
        {QStringLiteral("startSection"), p.startSection},
        {QStringLiteral("clock12Hour"), p.clock12Hour},
    };
    // Left out when unset, so that reading gives nullopt again; an offset of 0 is a choice of its
    // own and is written.
    if (p.guideOffsetMinutes)
        object.insert(QStringLiteral("guideOffsetMinutes"), *p.guideOffsetMinutes);
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

CustomerPreferences AccountSettings::preferencesFromJson(const QByteArray &json)
{
    // Text that does not parse gives an empty object, and every field below then keeps its
    // default.
    const QJsonObject object = QJsonDocument::fromJson(json).object();
    CustomerPreferences p;
    auto text = [&object](const char *name, const QString &fallback) {
        const QJsonValue value = object.value(QLatin1String(name));
        return value.isString() ? value.toString() : fallback;
    };
    auto flag = [&object](const char *name, bool fallback) {
        const QJsonValue value = object.value(QLatin1String(name));
        return value.isBool() ? value.toBool() : fallback;
    };
    // Language codes are short letters only: anything else is not one.
    auto language = [](const QString &code) {
        static const QRegularExpression letters(QStringLiteral("^[a-z]{2,3}$"));
        return code == kSubtitlesOff || letters.match(code).hasMatch() ? code : QString();
    };
    p.audioLanguage = language(text("audioLanguage", {}));
    // "off" passes the language check but has a meaning for subtitles alone; for audio it falls
    // back to the stream's own choice.
    if (p.audioLanguage == kSubtitlesOff)
        p.audioLanguage.clear();
    p.subtitleLanguage = language(text("subtitleLanguage", {}));
    const int size = object.value(QStringLiteral("subtitleSize")).toInt(p.subtitleSize);
    // A size not in the list, such as 110, leaves the default of 100.
    if (std::find(std::begin(kSubtitleSizes), std::end(kSubtitleSizes), size) != std::end(kSubtitleSizes))
        p.subtitleSize = size;
    p.subtitleBackground = flag("subtitleBackground", p.subtitleBackground);
    p.rememberTracks = flag("rememberTracks", p.rememberTracks);
    const QString start = text("startSection", kStartAtHome);
    // An unknown section name leaves the start at home.
    if (start == kStartAtHome || start == mediaKindName(MediaKind::live) || start == mediaKindName(MediaKind::movie)
        || start == mediaKindName(MediaKind::series))
        p.startSection = start;
    p.clock12Hour = flag("clock12Hour", p.clock12Hour);
    const QJsonValue offset = object.value(QStringLiteral("guideOffsetMinutes"));
    if (offset.isDouble()) {
        const int minutes = offset.toInt();
        // Accepts -720 to 840 minutes in quarter hours: 330 passes, 100 does not (remainder 10),
        // and 855 is too large. A rejected offset stays unset.
        if (minutes >= -12 * 60 && minutes <= 14 * 60 && minutes % 15 == 0)
            p.guideOffsetMinutes = minutes;
    }
    return p;
}

// The order of the array is the order of use, newest first, which the limit on reading relies on.
QByteArray AccountSettings::titlesToJson(const QList<TitleTracks> &titles)
{
    QJsonArray array;
    for (const TitleTracks &title : titles) {
        QJsonObject object{{QStringLiteral("key"), title.key}};
        if (title.audio)
            object.insert(QStringLiteral("audio"), choiceToJson(*title.audio));
        if (title.subtitle)
            object.insert(QStringLiteral("subtitle"), choiceToJson(*title.subtitle));
        array.append(object);
    }
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

QList<TitleTracks> AccountSettings::titlesFromJson(const QByteArray &json)
{
    QList<TitleTracks> titles;
    for (const QJsonValue &value : QJsonDocument::fromJson(json).array()) {
        const QJsonObject object = value.toObject();
        const QString key = object.value(QStringLiteral("key")).toString();
        // An entry that is not an object reads as an empty one, so it has no key and is skipped
        // here too.
        if (key.isEmpty())
            continue;
        titles.append(TitleTracks{key, choiceFromJson(object.value(QStringLiteral("audio"))),
                                  choiceFromJson(object.value(QStringLiteral("subtitle")))});
        // Skipped entries do not count towards the limit; whatever follows the last kept title is
        // older.
        if (titles.size() == kTitlesKept)
            break;
    }
    return titles;
}

} // namespace tiravond
