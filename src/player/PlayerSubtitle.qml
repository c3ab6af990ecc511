import QtQuick
import Tiravond.Style

// The engine's current subtitle line at the bottom of the picture, in the subtitle style:
// white on a two-thirds black box, raised by `lift` above a control row while it shows.
Item {
    id: root
    property QtObject engine
    property real lift
    // The customer's look: size in percent; on the dark box, or outlined without it.
    property int sizePercent: 100
    property bool boxed: true

    anchors.fill: parent

    Rectangle {
        id: subtitleBox
        objectName: "subtitleBox"
        readonly property string line: root.engine ? root.engine.subText : ""
        visible: line !== ""
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 24 + root.lift
        width: subtitle.width
        height: subtitle.height
        color: root.boxed ? "#AA000000" : "transparent"

        PlainText {
            id: subtitle
            objectName: "subtitleText"
            width: Math.min(implicitWidth, root.width - 32)
            text: subtitleBox.line
            // Subtitle files come from the provider: never interpret them as markup.
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            color: "white"
            font.pixelSize: Math.round(32 * root.sizePercent / 100)
            style: root.boxed ? Text.Normal : Text.Outline
            styleColor: "black"
            font.weight: Font.Normal
            font.letterSpacing: 0
            font.wordSpacing: 0
            lineHeightMode: Text.ProportionalHeight
            lineHeight: 1.4
        }
    }
}
