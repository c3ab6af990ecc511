# Every external package, found once here for the whole tree (imported targets made at the top
# are seen by every directory below it).

find_package(PkgConfig REQUIRED)

# Core: network, JSON, the local store.
find_package(Qt6 6.4 REQUIRED COMPONENTS Core Network)
find_package(QCoro6 0.8 REQUIRED COMPONENTS Core Network)
find_package(simdjson REQUIRED)
find_package(SQLite3 REQUIRED)
find_package(Qt6Keychain REQUIRED)
pkg_check_modules(SODIUM REQUIRED IMPORTED_TARGET libsodium)

# The views, the player and the media engine.
if(NOT TIRAVOND_CORE_ONLY)
  find_package(Qt6 6.4 REQUIRED COMPONENTS Gui Qml Quick QuickControls2 OpenGL DBus)
  find_package(QCoro6 0.8 REQUIRED COMPONENTS Qml Quick)
  # lrelease compiles the translations at build time (qt6-tools-dev, qt6-l10n-tools).
  find_package(Qt6 6.4 REQUIRED COMPONENTS LinguistTools)
  pkg_check_modules(MPV REQUIRED IMPORTED_TARGET mpv)
  # Game-pads: the game-controller API (virtual controllers for tests arrived in 2.24).
  find_package(SDL2 2.24 REQUIRED)
endif()

if(BUILD_TESTING)
  find_package(Qt6 6.4 REQUIRED COMPONENTS Test)
endif()

# The guide benchmark measures the guide's XMLTV reader against expat.
if(TIRAVOND_BENCH AND BUILD_TESTING AND NOT TIRAVOND_CORE_ONLY)
  find_package(EXPAT REQUIRED)
endif()
