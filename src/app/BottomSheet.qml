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

    background: Rectangle {
        color: "white"
        radius: 22
        Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: parent.radius; color: "white" }
    }

    Connections {
        target: Navigator
        function onSheetChanged() {
            if (Navigator.sheetOpen)
                sheet.open()
            else
                sheet.close()
        }
    }
    onOpened: if (entries.count > 0) entries.itemAt(0).forceActiveFocus()
    onClosed: if (Navigator.sheetOpen) Navigator.dismissSheet()

    Column {
        id: column
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.topMargin: 18
        spacing: 4

        Repeater {
            id: entries
            model: Navigator.sheetEntries
            delegate: RemoteActivatable {
                id: entry
                required property var modelData
                required property int index
                width: column.width
                height: 68
                activeFocusOnTab: true
                action: () => Navigator.chooseSheetEntry(index)
                Keys.onUpPressed: if (index > 0) entries.itemAt(index - 1).forceActiveFocus()
                Keys.onDownPressed: if (index + 1 < entries.count) entries.itemAt(index + 1).forceActiveFocus()

                Rectangle {
                    anchors.fill: parent
                    anchors.leftMargin: 12
                    anchors.rightMargin: 12
                    radius: 14
                    color: entry.activeFocus ? QuelmTheme.focusFillSoft : "transparent"
                    border.width: entry.activeFocus ? 1.5 : 0
                    border.color: QuelmTheme.secondary
                }
                Row {
                    anchors.verticalCenter: parent.verticalCenter
                    x: 32
                    spacing: 20
                    MaterialIcon { name: entry.modelData.icon; color: QuelmTheme.navy; anchors.verticalCenter: parent.verticalCenter }
                    Column {
                        anchors.verticalCenter: parent.verticalCenter
                        Text { text: entry.modelData.title; color: QuelmTheme.text; font.pixelSize: 16; font.weight: Font.DemiBold }
                        Text { text: entry.modelData.subtitle; color: QuelmTheme.grey; font.pixelSize: 13 }
                    }
                }
                MouseArea { anchors.fill: parent; onClicked: entry.activate() }
            }
        }
    }
}
