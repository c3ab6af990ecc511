import QtQuick
import Tiravond.Style
import Tiravond.Player

// What a channel switch shows over the picture: the banner with the channel's number, logo
// and name (and what is on now, once a guide feeds it) for a few seconds after every switch,
// and the channel number being typed. Takes no clicks.
Item {
    id: root
    property ChannelSwitcher channels
    // What the programme guide says is on now on the channel shown (empty without a guide).
    property string guideNow

    Rectangle {
        id: banner
        objectName: "channelBanner"
        anchors.left: parent.left
        anchors.bottom: parent.bottom
        anchors.leftMargin: 32
        anchors.bottomMargin: 150
        visible: root.channels !== null && root.channels.bannerVisible
        width: Math.min(content.implicitWidth + 36, root.width - 64)
        height: content.implicitHeight + 28
        radius: 16
        color: Qt.rgba(0, 0, 0, 0.72)
        border.width: 1
        border.color: Qt.rgba(1, 1, 1, 0.14)

        Row {
            id: content
            anchors.left: parent.left
            anchors.leftMargin: 18
            anchors.verticalCenter: parent.verticalCenter
            spacing: 16

            PlainText {
                objectName: "bannerNumber"
                anchors.verticalCenter: parent.verticalCenter
                text: root.channels ? root.channels.bannerNumber : ""
                color: "white"
                font.pixelSize: 34
                font.weight: Font.Black
            }
            ProviderImage {
                objectName: "bannerLogo"
                anchors.verticalCenter: parent.verticalCenter
                width: 64
                height: 64
                visible: status === Image.Ready
                address: root.channels ? root.channels.bannerLogo : ""
                sourceSize: Qt.size(128, 128)
                fillMode: Image.PreserveAspectFit
            }
            Column {
                anchors.verticalCenter: parent.verticalCenter
                spacing: 4
                PlainText {
                    objectName: "bannerName"
                    width: Math.min(implicitWidth, root.width * 0.5)
                    text: root.channels ? root.channels.bannerName : ""
                    color: "white"
                    font.pixelSize: 21
                    font.weight: Font.Bold
                    elide: Text.ElideRight
                }
                // What is on now: empty (and hidden) until a programme guide feeds it.
                PlainText {
                    objectName: "bannerGuide"
                    visible: text !== ""
                    width: Math.min(implicitWidth, root.width * 0.5)
                    text: root.guideNow !== "" ? root.guideNow : (root.channels ? root.channels.bannerGuide : "")
                    color: "#D0D0D0"
                    font.pixelSize: 15
                    elide: Text.ElideRight
                }
            }
        }
    }

    Rectangle {
        objectName: "numberEntry"
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.rightMargin: 32
        anchors.topMargin: 84
        visible: root.channels !== null && root.channels.numberEntry !== ""
        width: Math.max(digits.implicitWidth + 40, 96)
        height: digits.implicitHeight + 20
        radius: 14
        color: Qt.rgba(0, 0, 0, 0.72)
        PlainText {
            id: digits
            objectName: "numberEntryText"
            anchors.centerIn: parent
            text: root.channels ? root.channels.numberEntry : ""
            color: "white"
            font.pixelSize: 40
            font.weight: Font.Black
        }
    }
}
