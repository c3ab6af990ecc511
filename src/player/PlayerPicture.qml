import QtQuick
import Tiravond.Style
import Tiravond.Player

// The picture on black: the engine's video fitted by the screen-size mode and centred, with
// the current subtitle drawn over it (the engine draws none itself).
Item {
    id: root
    property QtObject engine
    // 0 auto, 1 fit, 2 fill, 3 zoom
    property int aspectMode
    // Raises the subtitles above a control row while it is shown.
    property real subtitleLift

    clip: true

    readonly property real videoWidth: engine ? engine.videoWidth : 0
    readonly property real videoHeight: engine ? engine.videoHeight : 0
    // Until the picture's size is known it fills the window.
    readonly property real fitScale: {
        if (videoWidth <= 0 || videoHeight <= 0 || width <= 0 || height <= 0)
            return 0
        const sx = width / videoWidth
        const sy = height / videoHeight
        return aspectMode === 3 ? Math.max(sx, sy) : Math.min(sx, sy)
    }
    readonly property bool stretched: aspectMode === 2 || fitScale === 0

    Rectangle {
        anchors.fill: parent
        color: "black"
    }

    MpvVideoItem {
        id: video
        objectName: "videoSurface"
        engine: root.engine
        width: root.stretched ? root.width : root.videoWidth * root.fitScale
        height: root.stretched ? root.height : root.videoHeight * root.fitScale
        x: (root.width - width) / 2
        y: (root.height - height) / 2
    }

    Rectangle {
        id: subtitleBox
        objectName: "subtitleBox"
        readonly property string line: root.engine ? root.engine.subText : ""
        visible: line !== ""
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 24 + root.subtitleLift
        width: subtitle.width
        height: subtitle.height
        color: "#AA000000"

        PlainText {
            id: subtitle
            objectName: "subtitleText"
            width: Math.min(implicitWidth, root.width - 32)
            text: subtitleBox.line
            // Subtitle files come from the provider: never interpret them as markup.
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            color: "white"
            font.pixelSize: 32
            font.weight: Font.Normal
            font.letterSpacing: 0
            font.wordSpacing: 0
            lineHeightMode: Text.ProportionalHeight
            lineHeight: 1.4
        }
    }
}
