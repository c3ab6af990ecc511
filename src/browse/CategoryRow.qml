import QtQuick
import Tiravond.Shell
import Tiravond.Style

// One entry of a section page's category list: the name, its count, and the highlight while
// it is the page's category or has the focus.
RemoteActivatable {
    id: row
    Accessible.role: Accessible.ListItem
    Accessible.name: row.label
    Accessible.description: Qt.locale().toString(row.count)
    Accessible.selected: row.selected
    Accessible.onPressAction: row.activate()
    property string name
    // The name as shown (the categories of our own translated).
    property string label: name
    property int count: 0
    property bool selected: false
    property var selectAction
    // The row's actions sheet (Menu key, right click); none for the fixed entries.
    property var menuAction
    // The row moves with Up and Down (the list's move mode), or follows a drag.
    property bool moving: false
    // A mouse drag of the row ended over the list row `to` (the list works out which).
    // A key while the row moves (Up, Down, or one that ends the move).
    signal moveKey(int key)
    signal dragMoved(real sceneY)
    signal dragEnded(real sceneY)

    readonly property bool highlighted: selected || activeFocus

    implicitHeight: 45
    action: selectAction

    Rectangle {
        id: face
        anchors.fill: parent
        radius: 12
        color: row.moving ? QuelmTheme.focusFill : row.highlighted ? "white" : "transparent"
        border.width: row.moving ? 2.6 : row.highlighted ? 2.2 : 1
        border.color: row.moving ? QuelmTheme.navy : row.highlighted ? QuelmTheme.secondary : "transparent"
        Behavior on color { ColorAnimation { duration: 180 } }
        Behavior on border.width { NumberAnimation { duration: 180 } }
        QuelmGlow { anchors.fill: parent; z: -1; visible: row.highlighted; focused: true }
    }

    PlainText {
        objectName: "categoryName"
        anchors.left: parent.left
        anchors.leftMargin: row.moving ? 36 : 14
        anchors.right: countText.left
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        text: row.label
        elide: Text.ElideRight
        maximumLineCount: 1
        color: QuelmTheme.text
        font.pointSize: 13.5 * 0.75 // 13.5 px
        font.weight: row.selected ? Font.ExtraBold : Font.DemiBold
    }

    PlainText {
        id: countText
        objectName: "categoryCount"
        anchors.right: parent.right
        anchors.rightMargin: 14
        anchors.verticalCenter: parent.verticalCenter
        width: Math.min(implicitWidth, 56)
        height: parent.height
        verticalAlignment: Text.AlignVCenter
        horizontalAlignment: Text.AlignRight
        // Thousands separated, as the header's count.
        text: Number(row.count).toLocaleString(Qt.locale("en_US"), 'f', 0)
        maximumLineCount: 1
        // A long count shrinks to fit instead of being cut or running onto the name: the
        // shrinking works in pixels, so the size is set in pixels too.
        fontSizeMode: Text.Fit
        minimumPixelSize: 7
        color: QuelmTheme.text
        font.pixelSize: 14
        font.weight: row.selected ? Font.ExtraBold : Font.DemiBold
    }

    MaterialIcon {
        objectName: "moveMark"
        visible: row.moving
        anchors.left: parent.left
        anchors.leftMargin: 10
        anchors.verticalCenter: parent.verticalCenter
        name: "swap_vert"
        size: 20
        color: QuelmTheme.navy
    }

    Keys.onPressed: (event) => {
        if (row.moving) {
            // Every key belongs to the move until it ends; none activates the row.
            event.accepted = true
            row.moveKey(event.key)
            return
        }
        if (event.key === Qt.Key_Menu && row.menuAction && !row.moving) {
            event.accepted = true
            if (!event.isAutoRepeat)
                row.menuAction()
        }
    }

    MouseArea {
        id: mouse
        property real pressY: 0
        property bool dragging: false
        // The release that ends a drag is no click.
        property bool dragged: false
        anchors.fill: parent
        cursorShape: dragging ? Qt.ClosedHandCursor : Qt.PointingHandCursor
        acceptedButtons: Qt.LeftButton | Qt.RightButton
        // A movable row follows the mouse instead of letting the list scroll.
        preventStealing: !!row.menuAction
        onPressed: (mouseEvent) => {
            pressY = mouseEvent.y
            dragging = false
            dragged = false
        }
        onPositionChanged: (mouseEvent) => {
            if (!row.menuAction || !(mouseEvent.buttons & Qt.LeftButton))
                return
            if (!dragging && Math.abs(mouseEvent.y - pressY) > 12)
                dragging = true
            if (dragging)
                row.dragMoved(mapToItem(null, 0, mouseEvent.y).y)
        }
        onReleased: (mouseEvent) => {
            if (!dragging)
                return
            dragging = false
            dragged = true
            row.dragEnded(mapToItem(null, 0, mouseEvent.y).y)
        }
        onClicked: (mouseEvent) => {
            if (dragged)
                return
            if (mouseEvent.button === Qt.RightButton) {
                if (row.menuAction)
                    row.menuAction()
                return
            }
            row.forceActiveFocus()
            row.activate()
        }
    }
}
