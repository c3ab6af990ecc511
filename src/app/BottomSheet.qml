import QtQuick
import QtQuick.Controls.Basic
import Tiravond.Shell
import Tiravond.Style

// The modal sheet rising from the bottom, showing the navigator's sheet entries.
Drawer {
    id: sheet
    edge: Qt.BottomEdge
    modal: true
    height: column.implicitHeight + 36
    dim: true
    // Never opened by a swipe from the window's edge; a click outside it, a swipe down, Escape
    // (a game-pad's B) and Back close it without choosing.
    dragMargin: 0
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

    background: SheetBackground {}

    // A sheet that follows another (a choice leading to a second sheet) opens once the first
    // has finished closing; closing on its own (Escape, a click outside) dismisses it.
    property bool openWhenClosed: false

    Connections {
        target: Navigator
        function onSheetChanged() {
            if (!Navigator.sheetOpen) {
                sheet.openWhenClosed = false
                sheet.close()
            } else if (sheet.visible) {
                sheet.openWhenClosed = true
            } else {
                sheet.open()
            }
        }
    }
    onOpened: if (entries.count > 0) entries.itemAt(0).forceActiveFocus()
    onClosed: {
        if (openWhenClosed) {
            openWhenClosed = false
            if (Navigator.sheetOpen)
                sheet.open()
        } else if (Navigator.sheetOpen) {
            Navigator.dismissSheet()
        }
    }

    Column {
        id: column
        // A screen reader finds the sheet as a dialog of its rows.
        Accessible.role: Accessible.Dialog
        //: The name a screen reader gives the sheet of choices rising from the bottom.
        Accessible.name: qsTr("Options")
        // Escape and Back from whichever row has the focus: closed, nothing chosen.
        Keys.onPressed: event => {
            if (event.key === Qt.Key_Escape || event.key === Qt.Key_Back) {
                event.accepted = true
                sheet.close()
            }
        }
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.topMargin: 18
        spacing: 4

        Repeater {
            id: entries
            model: Navigator.sheetEntries
            delegate: SheetRow {
                required property var modelData
                required property int index
                width: column.width
                icon: modelData.icon
                title: modelData.title
                subtitle: modelData.subtitle
                action: () => Navigator.chooseSheetEntry(index)
                Keys.onUpPressed: if (index > 0) entries.itemAt(index - 1).forceActiveFocus()
                Keys.onDownPressed: if (index + 1 < entries.count) entries.itemAt(index + 1).forceActiveFocus()
            }
        }
    }
}
