import QtQuick
import Tiravond.Style

// What the playback session says while it heals playback ("Reconnecting..." and the attempt,
// or that the account is at its connection limit), over the last picture. Takes no clicks, so
// "Back" and the keys work as ever.
Rectangle {
    id: root
    property var session: null
    readonly property string text: session ? session.recoveryText : ""

    visible: text !== ""
    width: column.implicitWidth + 48
    height: column.implicitHeight + 28
    radius: 18
    color: Qt.rgba(0, 0, 0, 0.65)

    Column {
        id: column
        anchors.centerIn: parent
        spacing: 4
        PlainText {
            objectName: "recoveryText"
            anchors.horizontalCenter: parent.horizontalCenter
            text: root.text
            color: "white"
            font.pixelSize: 18
            font.weight: Font.ExtraBold
        }
        PlainText {
            objectName: "recoveryAttempt"
            anchors.horizontalCenter: parent.horizontalCenter
            visible: root.session !== null && root.session.reconnectAttempt > 0
            //: The reconnection attempt under way; %1 is its number.
            text: root.session ? qsTr("Attempt %1").arg(root.session.reconnectAttempt) : ""
            color: Qt.rgba(1, 1, 1, 0.75)
            font.pixelSize: 14
        }
    }
}
