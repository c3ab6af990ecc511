import QtQuick
import Tiravond.Player
import Tiravond.Style

// The movie's seek bar: played, buffered and hovered stretches over a faint track; thicker
// and with a knob while the mouse is over it or drags it. Hover, drag and click go to the bar.
Item {
    id: seek
    // Time runs left to right in every language, as on a television.
    LayoutMirroring.enabled: false
    LayoutMirroring.childrenInherit: true
    property MovieControlBar bar
    property QtObject engine

    height: 36
    // Under the pointer or held down: the bar stays up meanwhile.
    readonly property bool engaged: area.containsMouse || area.pressed

    readonly property real duration: engine ? engine.duration : 0
    readonly property real played: bar && bar.dragging ? bar.dragFraction
                                   : duration > 0 ? Math.min(1, Math.max(0, engine.position / duration)) : 0
    readonly property real buffered: duration > 0 ? Math.min(1, Math.max(0, engine.cacheTime / duration)) : 0
    readonly property bool active: bar && (bar.hovering || bar.dragging)
    property real thickness: active ? 5.6 : 3.2
    Behavior on thickness { NumberAnimation { duration: 150 } }

    function fractionAt(x) { return width > 0 ? Math.min(1, Math.max(0, x / width)) : 0 }

    Rectangle {
        id: track
        width: parent.width
        height: seek.thickness
        radius: height / 2
        anchors.verticalCenter: parent.verticalCenter
        color: Qt.rgba(1, 1, 1, 0.30)

        Rectangle {
            width: seek.buffered * parent.width
            height: parent.height
            radius: parent.radius
            color: "#668EA6B8"
        }
        Rectangle {
            visible: seek.bar && seek.bar.hovering
            width: (seek.bar ? Math.max(0, seek.bar.hoverFraction) : 0) * parent.width
            height: parent.height
            radius: parent.radius
            color: "#66FFFFFF"
        }
        Rectangle {
            objectName: "playedPart"
            width: seek.played * parent.width
            height: parent.height
            radius: parent.radius
            color: QuelmTheme.videoProgress
        }
    }

    Rectangle {
        visible: seek.active
        width: 12
        height: 12
        radius: 6
        color: "white"
        x: seek.played * seek.width - width / 2
        anchors.verticalCenter: parent.verticalCenter
    }

    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        preventStealing: true
        cursorShape: Qt.PointingHandCursor
        onPositionChanged: mouse => {
            const f = seek.fractionAt(mouse.x)
            if (pressed)
                seek.bar.seekMoved(f)
            seek.bar.seekHover(f)
        }
        onExited: seek.bar.seekHoverEnd()
        onPressed: mouse => seek.bar.seekPressed(seek.fractionAt(mouse.x))
        onReleased: mouse => seek.bar.seekReleased(seek.fractionAt(mouse.x))
        onCanceled: seek.bar.seekReleased(seek.bar.dragFraction)
    }
}
