import QtQuick

// One pictogram of the Material Design icon font, by name (see QuelmTheme.icons).
PlainText {
    property string name
    property real size: 24

    text: QuelmTheme.icons[name] ?? ""
    font.family: QuelmTheme.iconFamily
    font.pixelSize: size
    verticalAlignment: Text.AlignVCenter
    horizontalAlignment: Text.AlignHCenter
}
