/*
 * Offers the engine's audio and subtitle tracks, together with the item's subtitle files, as rows,
 * and carries a choice back to the engine. open() copies the lists into a snapshot, and the
 * indexes given to the choose methods refer to that snapshot. A choice closes the sheet, is handed
 * to the service that remembers it, and is then selected in a guarded task that announces the
 * outcome while the page is shown. Separately, tracksChanged leads to one automatic selection
 * after each setItem(). The coroutines hold a QPointer to the sheet, because it may be destroyed
 * while they wait.
 */
#include "player/track_sheet.h"
#include "player/track_options_p.h"

#include "core/guarded_task.h"

#include "player/engine.h"
#include "player/playback_address.h"

#include <QVariantMap>

namespace tiravond {

namespace {

QVariantList rows(const QList<TrackOption> &options, const TrackOption &selection,
                  QString (*labelOf)(const TrackOption &))
{
    QVariantList list;
    bool marked = false;
    for (const TrackOption &option : options) {
        // At most one row is marked. With ids 1, 2, 2 and a selection of 2, the second row is
        // chosen and the third is not, because `marked` is already true.
        const bool chosen = !marked && option.id == selection.id;
        marked = marked || chosen;
        list.append(QVariantMap{
            {QStringLiteral("label"), labelOf(option)},
            {QStringLiteral("language"), option.language.value_or(QString()).trimmed().toUpper()},
            {QStringLiteral("chosen"), chosen},
        });
    }
    return list;
}

} // namespace

TrackSheet::TrackSheet(Engine *engine, PlayerServicesPtr services, Hooks hooks, QObject *parent)
    : QObject(parent)
    , m_engine(engine)
    , m_services(std::move(services))
    , m_hooks(std::move(hooks))
{
    // Without an engine the sheet still works as an object, but no preferences are applied and
    // open() does nothing.
    if (m_engine)
        connect(m_engine, &Engine::tracksChanged, this, &TrackSheet::_applyPreferences);
}

QVariantList TrackSheet::audioRows() const
{
    return rows(m_audio, m_audioSelection, &_desktopAudioLabel);
}

QVariantList TrackSheet::subtitleRows() const
{
    return rows(m_subtitles, m_subtitleSelection, &_desktopSubtitleLabel);
}

// Both arguments are taken by value, because the coroutine may still need them after the caller
// has moved on.
QCoro::Task<void> TrackSheet::setItem(IptvProfile profile, IptvItem item)
{
    m_item = item;
    // Re-arms _applyPreferences(), so the next tracksChanged selects for the new item.
    m_preferencesApplied = false;
    m_itemSubtitles = item.subtitles;
    // Emptied before the wait: until the fetch ends, or if it fails, open() must not offer the
    // previous movie's files.
    m_movieSubtitles.clear();
    if (item.kind != MediaKind::movie || !m_services->movieSubtitles)
        co_return;
    QPointer<TrackSheet> self(this);
    QList<SubtitleTrack> tracks;
    try {
        tracks = co_await m_services->movieSubtitles(profile, item.id);
    } catch (const Failure &) {
        co_return; // the item's own files are still offered
    }
    // `self` is tested first, since m_hooks belongs to the sheet and is gone with it.
    if (!self || !m_hooks.shown())
        co_return;
    // A sheet that is already open keeps its snapshot; these files appear when open() next builds
    // the lists.
    m_movieSubtitles = tracks;
}

void TrackSheet::open()
{
    if (!m_engine)
        return;
    // The namespace is spelled out because the member audioOptions() would otherwise hide the free
    // function of that name.
    m_audio = tiravond::audioOptions(m_engine->audioTracks());
    m_subtitles = tiravond::subtitleOptions(m_engine->subtitleTracks(), m_itemSubtitles + m_movieSubtitles);
    m_open = true;
    emit changed();
}

void TrackSheet::dismiss()
{
    if (!m_open)
        return;
    m_open = false;
    emit changed();
}

void TrackSheet::chooseAudio(int index)
{
    if (!m_open || index < 0 || index >= m_audio.size())
        return;
    // A copy, not a reference: dismiss() emits changed(), and a handler that reopens the sheet
    // would replace m_audio.
    const TrackOption option = m_audio.at(index);
    dismiss();
    // Passed on before the engine answers, so the choice is remembered even if selecting the track
    // then fails.
    _remember(false, option);
    startGuarded(selectAudio(option), this, warnOnError("Choosing an audio track"));
}

void TrackSheet::chooseSubtitle(int index)
{
    if (!m_open || index < 0 || index >= m_subtitles.size())
        return;
    const TrackOption option = m_subtitles.at(index);
    dismiss();
    _remember(true, option);
    startGuarded(selectSubtitle(option), this, warnOnError("Choosing subtitles"));
}

QCoro::Task<void> TrackSheet::selectAudio(TrackOption option)
{
    QPointer<TrackSheet> self(this);
    // Carries the outcome out of the try block, so that both results share the check below that
    // the page is still there.
    bool selected = true;
    try {
        if (!m_engine)
            throw EngineError(-1, QStringLiteral("engine gone"));
        co_await m_engine->selectAudio(option.id);
    } catch (const Failure &) {
        selected = false;
    }
    if (!self || !m_hooks.shown())
        co_return;
    if (selected) {
        // The mark moves only after the engine has accepted the track; on failure the earlier
        // selection stays.
        m_audioSelection = option;
        m_hooks.announce(QStringLiteral("Audio: ") + _desktopAudioLabel(option));
    } else {
        m_hooks.announce(tr("Audio track unavailable"));
    }
}

// A stream track is selected by its id. A file's address passes subtitleAddress() and, where the
// service exists, engineAddress(); either may leave it empty, and then nothing is added.
QCoro::Task<void> TrackSheet::selectSubtitle(TrackOption option)
{
    QPointer<TrackSheet> self(this);
    if (m_engine)
        m_engine->clearSubtitleText();
    bool selected = true;
    try {
        if (!m_engine)
            throw EngineError(-1, QStringLiteral("engine gone"));
        if (option.fromUrl) {
            // Subtitle files named by the provider are fetched over http(s) only.
            std::optional<QString> address = subtitleAddress(option.id);
            // Their addresses carry the account as stream addresses do: the same redirect rule.
            if (address && m_services->engineAddress) {
                address = co_await m_services->engineAddress(*address, QStringList());
                // The wait may have outlived the sheet, so `self` is tested before m_engine is
                // read, and m_engine is then tested again because the engine can go on its own.
                if (!self || !m_hooks.shown())
                    co_return;
                if (!m_engine)
                    throw EngineError(-1, QStringLiteral("engine gone"));
            }
            if (!address)
                throw EngineError(-1, QStringLiteral("address refused"));
            // Arguments are made before the wait: g++ 12 mishandles temporaries of a
            // conditional expression inside co_await.
            QString title = option.title.value_or(QString()).trimmed();
            // A title of only spaces counts as missing, as does a blank language below.
            if (title.isEmpty())
                title = QStringLiteral("external");
            QString language = option.language.value_or(QString()).trimmed();
            if (language.isEmpty())
                language = QStringLiteral("auto");
            co_await m_engine->addSubtitle(*address, title, language);
        } else {
            co_await m_engine->selectSubtitle(option.id);
        }
    } catch (const Failure &) {
        selected = false;
    }
    if (!self || !m_hooks.shown())
        co_return;
    if (selected) {
        m_subtitleSelection = option;
        m_hooks.announce(QStringLiteral("Subtitles: ") + _desktopSubtitleLabel(option));
    } else {
        m_hooks.announce(tr("Subtitle unavailable"));
    }
}

namespace {

// The option a remembered choice or a preferred language names, if the stream offers it.
std::optional<TrackOption> pick(const QList<TrackOption> &options, const std::optional<TrackChoice> &remembered,
                                const QString &preferred)
{
    // A remembered choice outranks the preferred language. "Off" needs no matching option, and a
    // remembered track that this stream lacks falls through to the preference.
    if (remembered) {
        if (remembered->off)
            return TrackOption{kNoTrack};
        for (const TrackOption &option : options) {
            // A choice with a url matches only that file. Otherwise language and title must both
            // be equal, a missing one counting as empty: "eng" with no title does not match "eng"
            // titled "Commentary". The Auto and Off options are excluded, as they could match a
            // choice with both empty.
            if (!remembered->url.isEmpty() ? option.fromUrl && option.id == remembered->url
                                           : !option.fromUrl && option.id != kAutoTrack && option.id != kNoTrack
                        && option.language.value_or(QString()) == remembered->language
                        && option.title.value_or(QString()) == remembered->title)
                return option;
        }
    }
    // "Off" is a setting and not a language, so it is settled before the language search.
    if (preferred == kSubtitlesOff)
        return TrackOption{kNoTrack};
    if (preferred.isEmpty())
        return std::nullopt;
    // The first match in list order wins, and files are passed over: a language preference alone
    // never fetches one.
    for (const TrackOption &option : options) {
        if (!option.fromUrl && option.language && sameLanguage(*option.language, preferred))
            return option;
    }
    return std::nullopt;
}

} // namespace

// Runs on every tracksChanged but acts once per item. While both lists are empty the flag stays
// false, so a later signal tries again.
void TrackSheet::_applyPreferences()
{
    if (m_preferencesApplied || !m_engine || !m_services->preferences)
        return;
    const QList<EngineTrack> audio = m_engine->audioTracks();
    if (audio.isEmpty() && m_engine->subtitleTracks().isEmpty())
        return; // not listed yet
    // Set before selecting, so that a tracksChanged raised by the selections themselves returns at
    // once.
    m_preferencesApplied = true;
    const CustomerPreferences preferences = m_services->preferences();
    const std::optional<TitleTracks> remembered =
        m_services->rememberedTracks ? m_services->rememberedTracks(m_item) : std::nullopt;
    const QList<TrackOption> audioChoices = tiravond::audioOptions(audio);
    const QList<TrackOption> subtitleChoices =
        tiravond::subtitleOptions(m_engine->subtitleTracks(), m_itemSubtitles + m_movieSubtitles);
    if (const std::optional<TrackOption> option =
            pick(audioChoices, remembered ? remembered->audio : std::nullopt, preferences.audioLanguage))
        startGuarded(_selectQuietly(false, *option), this, warnOnError("Choosing the preferred audio"));
    if (const std::optional<TrackOption> option =
            pick(subtitleChoices, remembered ? remembered->subtitle : std::nullopt, preferences.subtitleLanguage))
        startGuarded(_selectQuietly(true, *option), this, warnOnError("Choosing the preferred subtitles"));
}

// A stream track is selected without an announcement, and a failure leaves the selection as it
// was. A file goes through selectSubtitle(), which does announce.
QCoro::Task<void> TrackSheet::_selectQuietly(bool subtitle, TrackOption option)
{
    if (subtitle && option.fromUrl) {
        // A file is fetched as a chosen one is (its address rule included).
        co_await selectSubtitle(std::move(option));
        co_return;
    }
    QPointer<TrackSheet> self(this);
    try {
        if (!m_engine)
            co_return;
        if (subtitle)
            co_await m_engine->selectSubtitle(option.id);
        else
            co_await m_engine->selectAudio(option.id);
    } catch (const Failure &) {
        co_return; // the stream's own choice stays
    }
    // shown() is not asked here because nothing is announced; only the sheet itself must still
    // exist.
    if (!self)
        co_return;
    (subtitle ? m_subtitleSelection : m_audioSelection) = option;
}

// Choosing Auto stores nothing. A file is remembered by its address, and a stream track by
// language and title, the fields pick() compares.
void TrackSheet::_remember(bool subtitle, const TrackOption &option)
{
    if (!m_services->rememberTrack || option.id == kAutoTrack)
        return;
    TrackChoice choice;
    if (option.id == kNoTrack)
        choice.off = true;
    else if (option.fromUrl)
        choice.url = option.id;
    else {
        // Kept untrimmed, because pick() compares the raw strings; trimming here would lose a
        // title with spaces around it.
        choice.language = option.language.value_or(QString());
        choice.title = option.title.value_or(QString());
    }
    m_services->rememberTrack(m_item, subtitle, choice);
}

} // namespace tiravond
