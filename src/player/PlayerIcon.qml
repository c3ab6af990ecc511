import QtQuick

// One symbol of the bundled icon font, by name: the player's own set.
Text {
    property string name
    property real size: 25

    readonly property var symbols: ({
        "arrow_back": "\ue5c4",
        "play_arrow": "\ue037",
        "pause": "\ue034",
        "favorite": "\ue87d",
        "favorite_border": "\ue87e",
        "file_download": "\ue2c4",
        "downloading": "\uf001",
        "subtitles": "\ue048",
        "aspect_ratio": "\ue85b",
        "fullscreen": "\ue5d0",
        "fullscreen_exit": "\ue5d1",
        "volume_up": "\ue050",
        "volume_down": "\ue04d",
        "volume_off": "\ue04f",
        "radio_button_checked": "\ue837",
        "radio_button_unchecked": "\ue836"
    })

    readonly property FontLoader iconFont: FontLoader { source: "qrc:/Tiravond/Player/fonts/MaterialIcons-Regular.ttf" }

    text: symbols[name] ?? ""
    color: "white"
    font.family: iconFont.name
    font.pixelSize: size
    verticalAlignment: Text.AlignVCenter
    horizontalAlignment: Text.AlignHCenter
}
