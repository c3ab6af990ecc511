import QtQuick
import Tiravond.Shell
import Tiravond.Style

// One action of a details page: a pictogram and its text in a pill; the first one of a row
// is filled with the brand's colour.
RemoteActivatable {
    id: button
    property string text
    property string icon
    property bool primary: false

    activeFocusOnTab: true
    implicitHeight: 48
    implicitWidth: Math.max(120, label.implicitWidth + pictogram.width + 44)
    Accessible.role: Accessible.Button
    Accessible.name: text

    Rectangle {
        anchors.fill: parent
        radius: height / 2
        color: button.primary ? QuelmTheme.primary : "white"
        border.width: button.activeFocus ? 3 : 1
        border.color: button.activeFocus ? QuelmTheme.secondary : QuelmTheme.border
    }
    Row {
        anchors.centerIn: parent
        spacing: 8
        MaterialIcon {
            id: pictogram
            name: button.icon
            size: 22
            color: button.primary ? "white" : QuelmTheme.text
            anchors.verticalCenter: parent.verticalCenter
        }
        PlainText {
            id: label
            text: button.text
            color: button.primary ? "white" : QuelmTheme.text
            font.pixelSize: 15
            font.bold: true
            anchors.verticalCenter: parent.verticalCenter
        }
    }
    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: {
            button.forceActiveFocus()
            button.activate()
        }
    }
}
