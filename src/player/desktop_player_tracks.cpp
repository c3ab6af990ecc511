// The player page's audio and subtitle choice.
#include "player/desktop_player_page.h"

#include "player/engine.h"
#include "player/playback_address.h"

#include <QVariantMap>

namespace tiravond {

namespace {

// Offers the viewer a sheet of audio and subtitle tracks and carries the pick to the engine.
// Opening it fills m_sheetAudio and m_sheetSubtitles, and rows() turns those lists into entries
// for the view. The view answers with an index into the same lists, so the rows must keep their
// order. A pick closes the sheet first; the selection and the overlay message follow once the
// engine has answered or thrown.
QVariantList rows(const QList<TrackOption> &options, const TrackOption &selection,
                  QString (*labelOf)(const TrackOption &))
{
    QVariantList list;
    bool marked = false;
    for (const TrackOption &option : options) {
        // Marks the first match alone: with ids a, b, b and b selected, the flags are false, true,
        // false.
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

QVariantList DesktopPlayerPage::audioRows() const
{
    return rows(m_sheetAudio, m_audioSelection, &_desktopAudioLabel);
}

QVariantList DesktopPlayerPage::subtitleRows() const
{
    return rows(m_sheetSubtitles, m_subtitleSelection, &_desktopSubtitleLabel);
}

QCoro::Task<void> DesktopPlayerPage::_refreshDesktopMovieSubtitles()
{
    if (m_item.kind != MediaKind::movie || !m_services->movieSubtitles)
        co_return;
    // The page can be destroyed while the fetch is pending; the guarded pointer is then null and
    // must be checked before any member is used.
    QPointer<DesktopPlayerPage> self(this);
    QList<SubtitleTrack> tracks;
    try {
        tracks = co_await m_services->movieSubtitles(m_profile, m_item.id);
    } catch (...) {
        co_return; // the item's own files are still offered
    }
    if (!self || !self->shown())
        co_return;
    // m_sheetSubtitles is not rebuilt here, so a sheet already open keeps its rows and indexes.
    _movieSubtitles = tracks;
}

void DesktopPlayerPage::_showDesktopAudioSubtitleOptions()
{
    _keepControlsVisible();
    if (!_player || !shown())
        return;
    m_sheetAudio = audioOptions(_player->audioTracks());
    m_sheetSubtitles = subtitleOptions(_player->subtitleTracks(), m_item.subtitles + _movieSubtitles);
    m_sheetOpen = true;
    emit sheetChanged();
}

void DesktopPlayerPage::chooseAudio(int index)
{
    // Refuses an index that arrives after the sheet has closed or lies outside the list; with
    // three rows, 0 to 2 pass.
    if (!m_sheetOpen || index < 0 || index >= m_sheetAudio.size())
        return;
    // Copied before dismissSheet(), whose signal runs other code while the pick is still needed.
    const TrackOption option = m_sheetAudio.at(index);
    dismissSheet();
    _selectDesktopAudio(option);
}

void DesktopPlayerPage::chooseSubtitle(int index)
{
    if (!m_sheetOpen || index < 0 || index >= m_sheetSubtitles.size())
        return;
    const TrackOption option = m_sheetSubtitles.at(index);
    dismissSheet();
    _selectDesktopSubtitle(option);
}

void DesktopPlayerPage::dismissSheet()
{
    if (!m_sheetOpen)
        return;
    m_sheetOpen = false;
    emit sheetChanged();
}

// Records the choice after the engine has accepted it. On a throw the previous selection stays
// marked and the overlay reports the failure.
QCoro::Task<void> DesktopPlayerPage::_selectDesktopAudio(TrackOption option)
{
    QPointer<DesktopPlayerPage> self(this);
    bool selected = true;
    try {
        co_await _player->selectAudio(option.id);
    } catch (...) {
        selected = false;
    }
    if (!self || !self->shown())
        co_return;
    if (selected) {
        m_audioSelection = option;
        setOverlayMessage(QStringLiteral("Audio: ") + _desktopAudioLabel(option));
    } else {
        setOverlayMessage(QStringLiteral("Audio track unavailable"));
    }
    _hideOverlaySoon();
    _keepControlsVisible();
}

QCoro::Task<void> DesktopPlayerPage::_selectDesktopSubtitle(TrackOption option)
{
    QPointer<DesktopPlayerPage> self(this);
    _player->clearSubtitleText();
    bool selected = true;
    try {
        // With fromUrl set, id holds an address that must pass subtitleAddress(); otherwise it
        // goes to the engine as a track identifier.
        if (option.fromUrl) {
            // Subtitle files named by the provider are fetched over http(s) only.
            const std::optional<QString> address = subtitleAddress(option.id);
            // Thrown so that a refused address ends in the same catch as an engine refusal, with
            // the same message and the old selection kept.
            if (!address)
                throw EngineError(-1, QStringLiteral("address refused"));
            // Arguments are made before the wait: g++ 12 mishandles temporaries of a
            // conditional expression inside co_await.
            QString title = option.title.value_or(QString()).trimmed();
            if (title.isEmpty())
                title = QStringLiteral("external");
            QString language = option.language.value_or(QString()).trimmed();
            if (language.isEmpty())
                language = QStringLiteral("auto");
            co_await _player->addSubtitle(*address, title, language);
        } else {
            co_await _player->selectSubtitle(option.id);
        }
    } catch (...) {
        selected = false;
    }
    if (!self || !self->shown())
        co_return;
    if (selected) {
        m_subtitleSelection = option;
        setOverlayMessage(QStringLiteral("Subtitles: ") + _desktopSubtitleLabel(option));
    } else {
        setOverlayMessage(QStringLiteral("Subtitle unavailable"));
    }
    _hideOverlaySoon();
    _keepControlsVisible();
}

} // namespace tiravond
