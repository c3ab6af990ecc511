#pragma once

// Internal: the home screen's footer texts and its awaitable operations, for the tests that
// pin them. The view reaches the operations through the screen's invokables.

#include "app/home_screen.h"

namespace tiravond {

struct HomeScreenPrivate {
    static QString _time(const QDateTime &time) { return HomeScreen::_time(time); }
    static QString _date(const QDateTime &time) { return HomeScreen::_date(time); }

    static QCoro::Task<void> _open(HomeScreen &home, MediaKind kind) { return home._open(kind); }
    static QCoro::Task<void> _logout(HomeScreen &home) { return home._logout(); }
    static bool _sectionLocked(const HomeScreen &home, MediaKind kind) { return home._sectionLocked(kind); }
    static QCoro::Task<bool> _refresh(HomeScreen &home, MediaKind kind) { return home._refresh(kind); }
    // The cached sections still being read; tests hold a read back through its reader.
    static CachedSections &_cachedSections(HomeScreen &home) { return *home.m_cached; }
};

} // namespace tiravond
