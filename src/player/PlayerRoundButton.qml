import QtQuick
import QtQuick.Controls.Basic
import Tiravond.Shell
import Tiravond.Style

// The player's circular button: a symbol with a tooltip, a magenta ring while it has the
// keyboard focus; clicks and the activation keys run its action. A click does not take the
// focus, so the keys stay with the page.
//     PlayerRoundButton { symbol: "arrow_back"; tooltip: "Back"; action: () => vm.back() }
RemoteActivatable {
    id: root
    Accessible.role: Accessible.Button
    Accessible.name: root.tooltip
    Accessible.onPressAction: root.activate()
    property string symbol
    property string tooltip
    property color symbolColor: "white"
    property real diameter: 50
    // Under the pointer or held down: the controls around it stay up meanwhile.
    readonly property bool engaged: mouse.containsMouse || mouse.pressed

    width: diameter
    height: diameter
    activeFocusOnTab: true

    Rectangle {
        anchors.fill: parent
        radius: width / 2
        color: root.activeFocus ? Qt.rgba(0, 0, 0, 0.70) : Qt.rgba(0, 0, 0, 0.45)
        border.width: root.activeFocus ? 2.5 : 1
        border.color: root.activeFocus ? QuelmTheme.videoAccent : Qt.rgba(1, 1, 1, 0.24)
    }

    MaterialIcon {
        anchors.centerIn: parent
        name: root.symbol
        size: 25
        color: root.symbolColor
    }

    MouseArea {
        id: mouse
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: root.activate()
    }

    ToolTip.visible: root.tooltip !== "" && (mouse.containsMouse || root.activeFocus)
    ToolTip.text: root.tooltip
    ToolTip.delay: 500
}
