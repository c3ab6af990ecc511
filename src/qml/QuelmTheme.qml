pragma Singleton
import QtQuick

// The light theme: the brand palette every screen draws with.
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

    readonly property int themeAnimationMs: 200
    readonly property int focusAnimationMs: 160

    readonly property int cardRadius: 20
    readonly property int fieldRadius: 16
    readonly property int messageRadius: 14

    // Material Design icon font, bundled with the application.
    readonly property FontLoader iconLoader: FontLoader { source: "qrc:/Tiravond/Views/fonts/MaterialIcons-Regular.ttf" }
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
        "delete": "\ue872",
        "file_download": "\ue2c4",
        "error": "\ue000",
        "play_arrow": "\ue037",
        "pause": "\ue034",
        "search": "\ue8b6"
    })
}
