pragma Singleton
import QtQuick

// The brand palette, the timings and the icon font every view draws with, the player's
// included.
QtObject {
    readonly property color primary: "#6419D8"       // violet: focused field outline, field icons
    readonly property color secondary: "#C900B8"     // magenta: focus ring and glow
    readonly property var gradient: ["#FF6A00", "#F51B38", "#E9007F", "#C900B8", "#6419D8"]
    readonly property color navy: "#182142"          // headings, message bar
    readonly property color grey: "#4B4B55"          // secondary text, labels, hints
    readonly property color text: "#111111"          // body text and titles
    readonly property color error: "#B00020"
    readonly property color background: "#F4F3F8"
    readonly property color softShadow: "#1A231E3C"
    readonly property color border: "#E2E0E9"
    readonly property color card: "#FFFFFF"
    readonly property color globe: "#008DEB"
    readonly property color lockedCard: "#05060C"     // far end of a locked section card
    readonly property color panel: "#EFEEF4"          // the grid side of a section page
    readonly property color tileOutline: "#D9D7E0"
    readonly property color tileStrip: "#ECE8F5"      // name strip under a channel logo
    readonly property color posterBackdrop: "#E9E6F2" // behind a poster still loading
    readonly property color progressTrack: "#E4E0EE"
    readonly property color tileShadow: "#26231E3C"
    readonly property color tileShadowFocused: "#55231E3C"

    // The magenta secondary, tinted: focused round controls, sheet rows and glows.
    readonly property color focusFill: Qt.rgba(0xC9 / 255, 0, 0xB8 / 255, 0.12)
    readonly property color focusFillSoft: Qt.rgba(0xC9 / 255, 0, 0xB8 / 255, 0.08)
    readonly property color focusGlow: Qt.rgba(0xC9 / 255, 0, 0xB8 / 255, 0.28)
    readonly property color buttonGlow: Qt.rgba(0xC9 / 255, 0, 0xB8 / 255, 0.34)

    // Over video.
    readonly property color videoAccent: "#E9007F"   // focus rings, chosen entries, favourite
    readonly property color videoProgress: "#58B8FF" // played part, volume level
    readonly property color liveBadge: "#E53935"
    readonly property color videoSheet: "#1D1D24"

    readonly property int themeAnimationMs: 200
    readonly property int focusAnimationMs: 160

    readonly property int cardRadius: 20
    readonly property int fieldRadius: 16
    readonly property real fieldFocusBorderWidth: 1.5 // violet, around the focused text field
    readonly property int messageRadius: 14

    // Material Design icon font, bundled once with the application: every symbol any view
    // draws is named here.
    readonly property FontLoader iconLoader: FontLoader { source: "qrc:/Tiravond/Style/fonts/MaterialIcons-Regular.ttf" }
    readonly property string iconFamily: iconLoader.name
    readonly property var icons: ({
        "live_tv": "\ue639",
        "play_circle_outline": "\ue039",
        "movie_creation": "\ue404",
        "settings": "\ue8b8",
        "logout": "\ue9ba",
        "person": "\ue7fd",
        "lock": "\ue897",
        "visibility": "\ue8f4",
        "visibility_off": "\ue8f5",
        "chat": "\ue0b7",
        "public": "\ue80b",
        "refresh": "\ue5d5",
        "arrow_back": "\ue5c4",
        "tv": "\ue333",
        "movie": "\ue02c",
        "favorite": "\ue87d",
        "favorite_border": "\ue87e",
        "delete": "\ue872",
        "file_download": "\ue2c4",
        "downloading": "\uf001",
        "error": "\ue000",
        "play_arrow": "\ue037",
        "pause": "\ue034",
        "search": "\ue8b6",
        "subtitles": "\ue048",
        "aspect_ratio": "\ue85b",
        "fullscreen": "\ue5d0",
        "fullscreen_exit": "\ue5d1",
        "volume_up": "\ue050",
        "volume_down": "\ue04d",
        "volume_off": "\ue04f",
        "radio_button_checked": "\ue837",
        "radio_button_unchecked": "\ue836",
        "menu": "\ue5d2",
        "list": "\ue896",
        "history": "\ue889",
        "edit": "\ue3c9",
        "sort": "\ue164",
        "replay": "\ue042",
        "offline_pin": "\ue90a",
        "check_circle": "\ue86c",
        "skip_next": "\ue044",
        "info": "\ue88e",
        "swap_vert": "\ue8d5",
        "chevron_left": "\ue5cb",
        "chevron_right": "\ue5cc",
        "folder": "\ue2c7",
        "tune": "\ue429",
        "language": "\ue894"
    })
}
