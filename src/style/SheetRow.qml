import QtQuick
import Tiravond.Shell

// One row of a sheet rising from the bottom: icon, title and an optional subtitle, tinted
// with a magenta outline while focused. A held activation key does not repeat here: the
// sheet closes on the first activation, and a key held to open the sheet must not choose.
RemoteActivatable {
    id: row
    Accessible.role: Accessible.MenuItem
    Accessible.name: row.title
    Accessible.description: row.subtitle
    Accessible.onPressAction: row.activate()
    property string icon
    property string title
    property string subtitle

    height: 68
    activeFocusOnTab: true
    Keys.onPressed: (event) => {
        if (event.isAutoRepeat && (event.key === Qt.Key_Return || event.key === Qt.Key_Enter
                                   || event.key === Qt.Key_Select || event.key === Qt.Key_Space))
            event.accepted = true
    }

    Rectangle {
        anchors.fill: parent
        anchors.leftMargin: 12
        anchors.rightMargin: 12
        radius: 14
        color: row.activeFocus ? QuelmTheme.focusFillSoft : "transparent"
        border.width: row.activeFocus ? 1.5 : 0
        border.color: QuelmTheme.secondary
    }
    Row {
        anchors.verticalCenter: parent.verticalCenter
        x: 32
        spacing: 20
        MaterialIcon { name: row.icon; color: QuelmTheme.navy; anchors.verticalCenter: parent.verticalCenter }
        Column {
            anchors.verticalCenter: parent.verticalCenter
            PlainText { text: row.title; color: QuelmTheme.text; font.pixelSize: 16; font.weight: Font.DemiBold }
            PlainText {
                visible: text !== ""
                text: row.subtitle
                color: QuelmTheme.grey
                font.pixelSize: 13
            }
        }
    }
    MouseArea { anchors.fill: parent; onClicked: row.activate() }
}
