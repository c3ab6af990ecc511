import QtQuick
import QtQuick.Controls.Basic
import Tiravond.App
import Tiravond.Shell
import Tiravond.Style

// The settings: one row per preference. Up and Down move between the rows, Left and Right
// (or the arrows at a row's end) change its value, Select steps it on or opens it; Escape and
// Back return home.
FocusScope {
    id: page
    property SettingsScreen vm

    Component.onCompleted: focusRow(0)
    function focusRow(index) {
        const item = rowRepeater.itemAt(index)
        if (item)
            item.forceActiveFocus()
    }
    Keys.onEscapePressed: page.vm.close()
    Keys.onBackPressed: page.vm.close()

    Rectangle { anchors.fill: parent; color: QuelmTheme.panel }

    Row {
        id: header
        x: 24
        y: 20
        spacing: 14
        height: 48
        RemoteActivatable {
            id: back
            objectName: "settingsBack"
            anchors.verticalCenter: parent.verticalCenter
            width: 44
            height: 44
            activeFocusOnTab: true
            action: () => page.vm.close()
            Keys.onDownPressed: page.focusRow(0)
            Rectangle {
                anchors.fill: parent
                radius: 22
                color: back.activeFocus ? QuelmTheme.focusFill : "transparent"
                border.width: back.activeFocus ? 2 : 0
                border.color: QuelmTheme.secondary
            }
            MaterialIcon { anchors.centerIn: parent; name: "arrow_back"; color: QuelmTheme.text }
            MouseArea { anchors.fill: parent; onClicked: back.activate() }
        }
        PlainText {
            anchors.verticalCenter: parent.verticalCenter
            text: qsTr("Settings")
            color: QuelmTheme.navy
            font.pixelSize: 26
            font.bold: true
        }
    }

    Flickable {
        id: list
        objectName: "settingsList"
        anchors.top: header.bottom
        anchors.topMargin: 16
        anchors.bottom: parent.bottom
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(parent.width - 48, 860)
        clip: true
        contentHeight: column.implicitHeight
        boundsBehavior: Flickable.StopAtBounds

      Column {
        id: column
        width: list.width
        spacing: 8
      // The rows stay while their values change, so the focus stays on the row changed.
      Repeater {
        id: rowRepeater
        model: page.vm ? page.vm.rowCount : 0
        delegate: RemoteActivatable {
            id: row
            required property int index
            readonly property var modelData: page.vm.rows[index]
            objectName: "setting_" + modelData.key
            width: column.width
            height: 60
            action: () => page.vm.activate(row.index)
            Keys.onUpPressed: row.index > 0 ? page.focusRow(row.index - 1) : back.forceActiveFocus()
            Keys.onDownPressed: page.focusRow(row.index + 1)
            onActiveFocusChanged: if (activeFocus) {
                const top = row.y, bottom = row.y + row.height
                if (top < list.contentY) list.contentY = top
                else if (bottom > list.contentY + list.height) list.contentY = bottom - list.height
            }
            Keys.onLeftPressed: page.vm.step(row.index, -1)
            Keys.onRightPressed: page.vm.step(row.index, 1)
            Accessible.role: Accessible.Button
            Accessible.name: modelData.title + ": " + modelData.value

            Rectangle {
                anchors.fill: parent
                radius: 12
                color: row.activeFocus ? "white" : "#F4F6FA"
                border.width: row.activeFocus ? 2.2 : 1
                border.color: row.activeFocus ? QuelmTheme.secondary : "#E1E5EE"
            }
            PlainText {
                anchors.left: parent.left
                anchors.leftMargin: 18
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width * 0.5
                text: row.modelData.title
                elide: Text.ElideRight
                color: QuelmTheme.text
                font.pixelSize: 16
                font.weight: Font.DemiBold
            }
            Row {
                anchors.right: parent.right
                anchors.rightMargin: 10
                anchors.verticalCenter: parent.verticalCenter
                spacing: 6
                MaterialIcon {
                    objectName: "stepDown"
                    visible: !row.modelData.action
                    anchors.verticalCenter: parent.verticalCenter
                    name: "chevron_left"
                    color: QuelmTheme.navy
                    MouseArea {
                        anchors.fill: parent
                        anchors.margins: -8
                        onClicked: { row.forceActiveFocus(); page.vm.step(row.index, -1) }
                    }
                }
                PlainText {
                    objectName: "settingValue"
                    anchors.verticalCenter: parent.verticalCenter
                    width: Math.min(implicitWidth, row.width * 0.42)
                    text: row.modelData.value
                    elide: Text.ElideRight
                    horizontalAlignment: Text.AlignHCenter
                    color: QuelmTheme.navy
                    font.pixelSize: 15
                }
                MaterialIcon {
                    objectName: "stepUp"
                    anchors.verticalCenter: parent.verticalCenter
                    name: "chevron_right"
                    color: QuelmTheme.navy
                    MouseArea {
                        anchors.fill: parent
                        anchors.margins: -8
                        onClicked: { row.forceActiveFocus(); page.vm.activate(row.index) }
                    }
                }
            }
            MouseArea {
                anchors.fill: parent
                anchors.rightMargin: 60
                onClicked: { row.forceActiveFocus(); row.activate() }
            }
        }
      }
      }
    }
}
