import QtQuick
import Tiravond.Style

// The actions of one card (play or open, favourites, continue watching, downloads), rising
// from the bottom of the page when the Menu key or a held Select asks for them. Up and Down
// move between the rows, Select runs one, Escape, Back or Menu closes the sheet; either way
// the focus goes back to the card.
FocusScope {
    id: sheet
    objectName: "cardActionsSheet"
    Accessible.role: Accessible.Dialog
    Accessible.name: title
    property var vm
    property string title
    property var actions: []
    property Item returnFocus: null
    // Where the rows come from and what choosing one does: a card's actions unless a page
    // gives others (a category's).
    property var begin: (row) => vm.beginCardActions(row)
    property var run: (key) => vm.runCardAction(key)

    visible: false
    z: 50

    // Opens the sheet for the card at `row`; false when the card offers nothing.
    function openFor(row, card, title) {
        const rows = vm ? sheet.begin(row) : []
        if (rows.length === 0)
            return false
        sheet.actions = rows
        sheet.title = title
        sheet.returnFocus = card
        sheet.visible = true
        rowRepeater.itemAt(0).forceActiveFocus()
        return true
    }

    function close() {
        if (!visible)
            return
        visible = false
        const card = returnFocus
        returnFocus = null
        if (card)
            card.forceActiveFocus()
    }

    function choose(key) {
        close()
        sheet.run(key)
    }

    function moveFocus(index) {
        if (index >= 0 && index < rowRepeater.count)
            rowRepeater.itemAt(index).forceActiveFocus()
    }

    // While the sheet is open no key reaches the page below it.
    Keys.onPressed: (event) => {
        if (event.key === Qt.Key_Escape || event.key === Qt.Key_Back || event.key === Qt.Key_Menu)
            close()
        event.accepted = true
    }
    Keys.onReleased: (event) => event.accepted = true

    Rectangle {
        anchors.fill: parent
        color: "#80000000"
        MouseArea { anchors.fill: parent; onClicked: sheet.close() }
    }

    SheetBackground {
        id: panel
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: column.implicitHeight + 36
        // Clicks on the panel stay on it.
        MouseArea { anchors.fill: parent }

        Column {
            id: column
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.topMargin: 18
            spacing: 4

            PlainText {
                objectName: "cardActionsTitle"
                x: 32
                width: parent.width - 64
                height: 36
                verticalAlignment: Text.AlignVCenter
                text: sheet.title
                elide: Text.ElideRight
                maximumLineCount: 1
                color: QuelmTheme.navy
                font.pixelSize: 18
                font.bold: true
            }

            Repeater {
                id: rowRepeater
                model: sheet.actions
                delegate: SheetRow {
                    required property var modelData
                    required property int index
                    objectName: "cardAction_" + modelData.key
                    width: column.width
                    activeFocusOnTab: false
                    icon: modelData.icon
                    title: modelData.text
                    action: () => sheet.choose(modelData.key)
                    Keys.onUpPressed: sheet.moveFocus(index - 1)
                    Keys.onDownPressed: sheet.moveFocus(index + 1)
                }
            }
        }
    }
}
