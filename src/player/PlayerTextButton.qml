import QtQuick
import QtQuick.Controls.Basic
import Tiravond.Shell
import Tiravond.Style

// A text button with a symbol, for the live controls panel.
RemoteActivatable {
    id: root
    Accessible.role: Accessible.Button
    Accessible.name: root.label
    Accessible.onPressAction: root.activate()
    property string symbol
    property string label
    // Under the pointer or held down: the controls around it stay up meanwhile.
    readonly property bool engaged: mouse.containsMouse || mouse.pressed

    implicitWidth: content.implicitWidth + 28
    implicitHeight: 40
    activeFocusOnTab: true

    Rectangle {
        anchors.fill: parent
        radius: height / 2
        color: root.activeFocus || mouse.containsMouse ? Qt.rgba(1, 1, 1, 0.16) : "transparent"
        border.width: root.activeFocus ? 2.5 : 0
        border.color: QuelmTheme.videoAccent
    }

    Row {
        id: content
        anchors.centerIn: parent
        spacing: 8
        MaterialIcon { name: root.symbol; size: 22; color: "white"; anchors.verticalCenter: parent.verticalCenter }
        PlainText {
            text: root.label
            color: "white"
            font.pixelSize: 14
            font.weight: Font.DemiBold
            anchors.verticalCenter: parent.verticalCenter
        }
    }

    MouseArea {
        id: mouse
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: root.activate()
    }
}
