import QtQuick
import Tiravond.Shell
import Tiravond.Player
import Tiravond.Style

// Catch-up in the live controls: "LIVE" (back to the live stream), the programme's title
// and times, and a seek bar over the programme with the position and length. A click on the
// bar seeks there; Left and Right seek 10 s (the page's keys).
Column {
    id: bar
    property PlayerGuide guide
    // Under the pointer or held down: the controls stay up meanwhile.
    readonly property bool engaged: live.engaged || area.containsMouse || area.pressed
    spacing: 6

    Row {
        width: parent.width
        spacing: 12
        PlayerTextButton {
            id: live
            objectName: "catchUpLive"
            symbol: "live_tv"
            label: qsTr("LIVE")
            action: () => bar.guide.returnToLive()
        }
        PlainText {
            objectName: "catchUpTitle"
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - live.width - span.implicitWidth - 24
            text: bar.guide ? bar.guide.catchUpTitle : ""
            color: "white"
            font.pixelSize: 14
            font.weight: Font.Bold
            elide: Text.ElideRight
        }
        PlainText {
            id: span
            anchors.verticalCenter: parent.verticalCenter
            text: bar.guide ? bar.guide.catchUpSpan : ""
            color: "#D0D0D0"
            font.pixelSize: 12
        }
    }

    // Position, bar and length: time runs left to right in every language, as on a television.
    Row {
        width: parent.width
        spacing: 10
        LayoutMirroring.enabled: false
        LayoutMirroring.childrenInherit: true
        PlainText {
            id: position
            objectName: "catchUpPosition"
            anchors.verticalCenter: parent.verticalCenter
            text: bar.guide ? bar.guide.catchUpPositionText : ""
            color: "white"
            font.pixelSize: 12
        }
        Item {
            id: seek
            objectName: "catchUpSeek"
            width: parent.width - position.implicitWidth - length.implicitWidth - 20
            height: 24
            Rectangle {
                width: parent.width
                height: area.containsMouse ? 5.6 : 3.2
                radius: height / 2
                anchors.verticalCenter: parent.verticalCenter
                color: Qt.rgba(1, 1, 1, 0.30)
                Rectangle {
                    objectName: "catchUpPlayed"
                    width: parent.width * (bar.guide ? bar.guide.catchUpProgress : 0)
                    height: parent.height
                    radius: parent.radius
                    color: QuelmTheme.videoProgress
                }
            }
            MouseArea {
                id: area
                anchors.fill: parent
                hoverEnabled: true
                cursorShape: Qt.PointingHandCursor
                onClicked: mouse => bar.guide.seekCatchUp(seek.width > 0 ? mouse.x / seek.width : 0)
            }
        }
        PlainText {
            id: length
            anchors.verticalCenter: parent.verticalCenter
            text: bar.guide ? bar.guide.catchUpLengthText : ""
            color: "#D0D0D0"
            font.pixelSize: 12
        }
    }
}
