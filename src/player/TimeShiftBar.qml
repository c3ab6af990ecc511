import QtQuick
import Tiravond.Shell
import Tiravond.Player
import Tiravond.Style

// Pause and rewind on a live channel: the buffer from its start to the live edge, the
// position in it, how far behind live it plays ("-04:12") and LIVE back to the edge. A click
// on the bar seeks there; Left and Right (J and I) seek 10 s (the page's keys).
Row {
    id: bar
    property TimeShift timeShift
    // Under the pointer or held down: the controls stay up meanwhile.
    readonly property bool engaged: live.engaged || area.containsMouse || area.pressed
    spacing: 10

    PlainText {
        id: start
        objectName: "timeShiftStart"
        anchors.verticalCenter: parent.verticalCenter
        text: bar.timeShift ? bar.timeShift.spanText : ""
        color: "#D0D0D0"
        font.pixelSize: 12
    }
    Item {
        id: track
        objectName: "timeShiftTrack"
        width: parent.width - start.implicitWidth - behind.width - live.width - 3 * bar.spacing
        height: 24
        Rectangle {
            width: parent.width
            height: area.containsMouse ? 5.6 : 3.2
            radius: height / 2
            anchors.verticalCenter: parent.verticalCenter
            color: Qt.rgba(1, 1, 1, 0.30)
            Rectangle {
                objectName: "timeShiftPlayed"
                width: parent.width * (bar.timeShift ? bar.timeShift.positionFraction : 1)
                height: parent.height
                radius: parent.radius
                color: QuelmTheme.videoProgress
            }
        }
        Rectangle {
            objectName: "timeShiftKnob"
            width: 12
            height: 12
            radius: 6
            color: "white"
            anchors.verticalCenter: parent.verticalCenter
            x: track.width * (bar.timeShift ? bar.timeShift.positionFraction : 1) - width / 2
        }
        MouseArea {
            id: area
            anchors.fill: parent
            hoverEnabled: true
            cursorShape: Qt.PointingHandCursor
            onClicked: mouse => bar.timeShift.seekToFraction(track.width > 0 ? mouse.x / track.width : 1)
        }
    }
    PlainText {
        id: behind
        objectName: "timeShiftBehind"
        anchors.verticalCenter: parent.verticalCenter
        width: 64
        horizontalAlignment: Text.AlignRight
        text: bar.timeShift ? bar.timeShift.behindText : ""
        color: "white"
        font.pixelSize: 13
        font.weight: Font.DemiBold
    }
    PlayerTextButton {
        id: live
        objectName: "timeShiftLive"
        symbol: "live_tv"
        label: "LIVE"
        // Red at the live edge, as the live marker; a plain button behind it.
        opacity: bar.timeShift && bar.timeShift.atLive ? 0.6 : 1
        action: () => bar.timeShift.goLive()
    }
}
