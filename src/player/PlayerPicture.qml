import QtQuick
import Tiravond.Style
import Tiravond.Player

// The picture on black: the engine's video fitted by the screen-size mode and centred, with
// the current subtitle drawn over it (the engine draws none itself).
Item {
    id: root
    // The picture is never mirrored.
    LayoutMirroring.enabled: false
    LayoutMirroring.childrenInherit: true
    property QtObject engine
    // 0 auto, 1 fit, 2 fill, 3 zoom
    property int aspectMode
    // Raises the subtitles above a control row while it is shown.
    property real subtitleLift
    // Off where a layer above draws them (over a control bar's shade).
    property bool drawsSubtitles: true
    property int subtitleSize: 100
    property bool subtitleBackground: true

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

    // The video item draws the picture and the black around it beneath the scene: this
    // backdrop only shows while it cannot (before its render context, or without OpenGL).
    Rectangle {
        anchors.fill: parent
        color: "black"
        visible: !video.drawing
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

    PlayerSubtitle {
        visible: root.drawsSubtitles
        engine: root.engine
        lift: root.subtitleLift
        sizePercent: root.subtitleSize
        boxed: root.subtitleBackground
    }
}
