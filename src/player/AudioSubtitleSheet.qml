import QtQuick
import QtQuick.Controls.Basic
import Tiravond.Shell
import Tiravond.Player
import Tiravond.Style

// The audio and subtitle sheet: rises from the bottom, up to 82 % of the window, with the
// audio rows and the subtitle rows under their headings; the current choice of each group
// is marked. Choosing a row or dismissing the sheet goes to the page.
Drawer {
    id: sheet
    property DesktopPlayerPage vm

    edge: Qt.BottomEdge
    modal: true
    dim: true
    // Opened by the page only, never by a swipe from the window's edge; a click outside it, a
    // swipe down, Escape (a game-pad's B) and Back close it without choosing.
    dragMargin: 0
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    width: parent ? parent.width : 0
    height: Math.min(flick.contentHeight + 36, (parent ? parent.height : 0) * 0.82)

    background: Rectangle {
        color: QuelmTheme.videoSheet
        radius: 22
        Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: parent.radius; color: parent.color }
    }

    Connections {
        target: sheet.vm
        function onSheetChanged() {
            if (sheet.vm.sheetOpen)
                sheet.open()
            else
                sheet.close()
        }
    }
    onOpened: {
        const rows = sheet.rows()
        const chosen = rows.find(row => row.modelData.chosen)
        if (rows.length > 0)
            (chosen ?? rows[0]).forceActiveFocus()
    }
    onClosed: if (sheet.vm && sheet.vm.sheetOpen) sheet.vm.dismissSheet()

    // Every choice row, audio first, in screen order.
    function rows() {
        const all = []
        for (const group of [audio, subtitles]) {
            for (let i = 0; i < group.count; ++i)
                all.push(group.itemAt(i))
        }
        return all
    }
    function moveFocus(from, step) {
        const all = rows()
        const next = all[all.indexOf(from) + step]
        if (next)
            next.forceActiveFocus()
    }

    component Heading: PlainText {
        color: "white"
        font.pixelSize: 15
        font.weight: Font.Bold
        leftPadding: 24
        topPadding: 12
        bottomPadding: 4
    }

    component ChoiceRow: RemoteActivatable {
        id: row
        Accessible.role: Accessible.RadioButton
        Accessible.name: row.modelData.label
        Accessible.checkable: true
        Accessible.checked: row.modelData.chosen === true
        Accessible.onPressAction: row.activate()
        required property var modelData
        required property int index
        width: column.width
        height: 58
        activeFocusOnTab: true
        Keys.onUpPressed: sheet.moveFocus(row, -1)
        Keys.onDownPressed: sheet.moveFocus(row, 1)
        onActiveFocusChanged: if (activeFocus) flick.show(row)

        Rectangle {
            anchors.fill: parent
            anchors.leftMargin: 12
            anchors.rightMargin: 12
            radius: 14
            color: row.activeFocus || rowMouse.containsMouse ? Qt.rgba(1, 1, 1, 0.08) : "transparent"
            border.width: row.activeFocus ? 1.5 : 0
            border.color: QuelmTheme.videoAccent
        }
        MaterialIcon {
            id: mark
            x: 30
            anchors.verticalCenter: parent.verticalCenter
            size: 22
            name: row.modelData.chosen ? "radio_button_checked" : "radio_button_unchecked"
            color: row.modelData.chosen ? QuelmTheme.videoAccent : Qt.rgba(1, 1, 1, 0.6)
        }
        Column {
            anchors.left: mark.right
            anchors.leftMargin: 18
            anchors.right: parent.right
            anchors.rightMargin: 24
            anchors.verticalCenter: parent.verticalCenter
            PlainText {
                width: parent.width
                text: row.modelData.label
                elide: Text.ElideRight
                color: "white"
                font.pixelSize: 16
                font.weight: row.modelData.chosen ? Font.Bold : Font.Normal
            }
            PlainText {
                visible: text !== ""
                text: row.modelData.language
                color: Qt.rgba(1, 1, 1, 0.6)
                font.pixelSize: 12
            }
        }
        MouseArea {
            id: rowMouse
            anchors.fill: parent
            hoverEnabled: true
            onClicked: row.activate()
        }
    }

    Flickable {
        id: flick
        Accessible.role: Accessible.Dialog
        Accessible.name: qsTr("Audio & Subtitles")
        anchors.fill: parent
        anchors.topMargin: 18
        anchors.bottomMargin: 18
        contentHeight: column.implicitHeight
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}
        // Escape and Back from whichever row has the focus: closed, nothing chosen.
        Keys.onPressed: event => {
            if (event.key === Qt.Key_Escape || event.key === Qt.Key_Back) {
                event.accepted = true
                sheet.close()
            }
        }

        // Scrolls just enough to show `item`.
        function show(item) {
            const top = item.mapToItem(column, 0, 0).y
            if (top < contentY)
                contentY = top
            else if (top + item.height > contentY + height)
                contentY = top + item.height - height
        }

        Column {
            id: column
            width: flick.width

            PlainText {
                text: qsTr("Audio & Subtitles")
                color: "white"
                font.pixelSize: 18
                font.weight: Font.ExtraBold
                leftPadding: 24
                bottomPadding: 6
            }
            Heading { text: qsTr("Audio") }
            Repeater {
                id: audio
                objectName: "audioRows"
                model: sheet.vm ? sheet.vm.audioRows : []
                delegate: ChoiceRow { action: () => sheet.vm.chooseAudio(index) }
            }
            Heading { text: qsTr("Subtitles") }
            Repeater {
                id: subtitles
                objectName: "subtitleRows"
                model: sheet.vm ? sheet.vm.subtitleRows : []
                delegate: ChoiceRow { action: () => sheet.vm.chooseSubtitle(index) }
            }
        }
    }
}
