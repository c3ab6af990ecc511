#pragma once

// Internal: the player page's awaitable operations and its time text, for the tests that
// await them. The view reaches the operations through the page's invokables.

#include "player/desktop_player_page.h"

namespace tiravond {

struct DesktopPlayerPagePrivate {
    static QCoro::Task<void> _closeDesktopPlayer(DesktopPlayerPage &page) { return page._closeDesktopPlayer(); }
    static QCoro::Task<void> _toggleFavorite(DesktopPlayerPage &page) { return page._toggleFavorite(); }
    static void _downloadCurrentItem(DesktopPlayerPage &page) { page._downloadCurrentItem(); }
    static QCoro::Task<void> _changeVolume(DesktopPlayerPage &page, double volume)
    {
        return page._changeVolume(volume);
    }
    static QCoro::Task<void> _toggleMute(DesktopPlayerPage &page) { return page._toggleMute(); }
    static QCoro::Task<void> _setDesktopPlayback(DesktopPlayerPage &page, bool play)
    {
        return page._setDesktopPlayback(play);
    }
    static void _showDesktopAudioSubtitleOptions(DesktopPlayerPage &page) { page._showDesktopAudioSubtitleOptions(); }
    static QString _fmt(Millis duration) { return DesktopPlayerPage::_fmt(duration); }
};

} // namespace tiravond
