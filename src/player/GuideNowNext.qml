import QtQuick
import Tiravond.Player
import Tiravond.Style

// The live controls' guide line: the programme on now with its times and a thin line of how
// far it has run, then what is next. "Live channel" without a guide for the channel.
Item {
    id: line
    property PlayerGuide guide
    readonly property bool present: guide !== null && guide.nowTitle !== ""

    implicitHeight: present ? column.implicitHeight : fallback.implicitHeight
    implicitWidth: 320

    PlainText {
        id: fallback
        objectName: "liveSubtitle"
        visible: !line.present
        anchors.verticalCenter: parent.verticalCenter
        text: line.guide && line.guide.nextText !== "" ? qsTr("Next %1").arg(line.guide.nextText) : qsTr("Live channel")
        color: "#D0D0D0"
        font.pixelSize: 13
    }

    Column {
        id: column
        visible: line.present
        width: parent.width
        anchors.verticalCenter: parent.verticalCenter
        spacing: 4
        Row {
            width: parent.width
            spacing: 10
            PlainText {
                id: nowTitle
                objectName: "playerNowTitle"
                width: Math.min(implicitWidth, parent.width - nowSpan.implicitWidth - 10)
                text: line.guide ? line.guide.nowTitle : ""
                color: "white"
                font.pixelSize: 14
                font.weight: Font.Bold
                elide: Text.ElideRight
            }
            PlainText {
                id: nowSpan
                anchors.verticalCenter: parent.verticalCenter
                text: line.guide ? line.guide.nowSpan : ""
                color: "#D0D0D0"
                font.pixelSize: 12
            }
        }
        Rectangle {
            objectName: "playerNowProgress"
            width: Math.min(parent.width, 360)
            height: 3
            radius: 1.5
            color: Qt.rgba(1, 1, 1, 0.28)
            Rectangle {
                width: parent.width * Math.max(0, Math.min(1, line.guide ? line.guide.nowProgress : 0))
                height: parent.height
                radius: 1.5
                color: QuelmTheme.videoProgress
            }
        }
        PlainText {
            objectName: "playerNextText"
            visible: text !== ""
            width: parent.width
            text: line.guide && line.guide.nextText !== "" ? qsTr("Next %1").arg(line.guide.nextText) : ""
            color: "#D0D0D0"
            font.pixelSize: 12
            elide: Text.ElideRight
        }
    }
}
