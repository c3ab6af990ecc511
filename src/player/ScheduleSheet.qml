import QtQuick
import QtQuick.Controls.Basic
import Tiravond.Shell
import Tiravond.Player
import Tiravond.Style

// The channel's schedule: rises from the bottom with the programmes by day, the one on now
// (or the one playing as catch-up) focused. Enter on a past programme with a recording plays
// it as catch-up; on the one on now it returns to the live stream. Escape closes.
Drawer {
    id: sheet
    property DesktopPlayerPage vm
    property PlayerGuide guide

    edge: Qt.BottomEdge
    modal: true
    dim: true
    // Opened by the page only, never by a swipe from the window's edge; a click outside it, a
    // swipe down, Escape (a game-pad's B) and Back close it without choosing.
    dragMargin: 0
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    width: parent ? parent.width : 0
    height: (parent ? parent.height : 0) * 0.7

    background: Rectangle {
        color: QuelmTheme.videoSheet
        radius: 22
        Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: parent.radius; color: parent.color }
    }

    Connections {
        target: sheet.guide
        function onScheduleChanged() {
            if (sheet.guide.scheduleOpen && !sheet.opened && !sheet.visible)
                sheet.open()
            else if (!sheet.guide.scheduleOpen && sheet.visible)
                sheet.close()
            list.currentIndex = sheet.guide.scheduleCurrent
            list.positionViewAtIndex(list.currentIndex, ListView.Center)
        }
    }
    onOpened: {
        list.currentIndex = sheet.guide ? sheet.guide.scheduleCurrent : 0
        list.positionViewAtIndex(list.currentIndex, ListView.Center)
        list.forceActiveFocus()
    }
    onClosed: if (sheet.guide && sheet.guide.scheduleOpen) sheet.guide.closeSchedule()

    PlainText {
        id: heading
        x: 24
        y: 18
        text: qsTr("Schedule")
        color: "white"
        font.pixelSize: 18
        font.weight: Font.ExtraBold
    }
    PlainText {
        anchors.right: parent.right
        anchors.rightMargin: 24
        anchors.verticalCenter: heading.verticalCenter
        text: sheet.guide && sheet.guide.scheduleLoading ? qsTr("Loading…") : qsTr("Enter: watch · Esc: close")
        color: Qt.rgba(1, 1, 1, 0.6)
        font.pixelSize: 12
    }

    ListView {
        id: list
        // A screen reader finds the sheet as a dialog of the schedule's rows.
        Accessible.role: Accessible.Dialog
        Accessible.name: qsTr("Schedule")
        objectName: "scheduleRows"
        anchors.fill: parent
        anchors.topMargin: 56
        anchors.bottomMargin: 12
        clip: true
        focus: true
        boundsBehavior: Flickable.StopAtBounds
        highlightMoveDuration: 0
        keyNavigationWraps: false
        model: sheet.guide ? sheet.guide.scheduleRows : []
        section.property: "day"
        section.delegate: PlainText {
            required property string section
            text: section
            color: "white"
            font.pixelSize: 14
            font.weight: Font.Bold
            leftPadding: 24
            topPadding: 10
            bottomPadding: 4
        }
        // The page's key table chooses and closes; the list moves between the rows itself.
        Keys.onPressed: (event) => {
            if (ListTravel.handle(list, event, 1)) {
                event.accepted = true
                return
            }
            event.accepted = sheet.vm !== null && sheet.vm.routeScheduleKey(event.key, event.isAutoRepeat,
                                                                              list.currentIndex)
        }
        ScrollBar.vertical: ScrollBar {}

        delegate: Item {
            id: row
            required property var modelData
            required property int index
            readonly property bool current: ListView.isCurrentItem
            width: ListView.view.width
            height: 56

            Rectangle {
                anchors.fill: parent
                anchors.leftMargin: 12
                anchors.rightMargin: 12
                radius: 14
                color: row.current ? Qt.rgba(1, 1, 1, 0.10) : "transparent"
                border.width: row.current && list.activeFocus ? 1.5 : 0
                border.color: QuelmTheme.videoAccent
            }
            PlainText {
                id: time
                x: 30
                width: 110
                anchors.verticalCenter: parent.verticalCenter
                text: row.modelData.span
                color: row.modelData.past ? Qt.rgba(1, 1, 1, 0.55) : "white"
                font.pixelSize: 13
            }
            Column {
                anchors.left: time.right
                anchors.leftMargin: 12
                anchors.right: badge.left
                anchors.rightMargin: 12
                anchors.verticalCenter: parent.verticalCenter
                PlainText {
                    width: parent.width
                    text: row.modelData.title
                    elide: Text.ElideRight
                    color: row.modelData.past && !row.modelData.catchUp ? Qt.rgba(1, 1, 1, 0.55) : "white"
                    font.pixelSize: 15
                    font.weight: row.modelData.onNow || row.modelData.playing ? Font.Bold : Font.Normal
                }
                PlainText {
                    visible: text !== ""
                    width: parent.width
                    text: row.modelData.description
                    elide: Text.ElideRight
                    color: Qt.rgba(1, 1, 1, 0.55)
                    font.pixelSize: 11
                }
            }
            Rectangle {
                id: badge
                anchors.right: parent.right
                anchors.rightMargin: 28
                anchors.verticalCenter: parent.verticalCenter
                visible: row.modelData.onNow || row.modelData.catchUp
                width: badgeRow.implicitWidth + 16
                height: 24
                radius: 12
                color: row.modelData.onNow ? QuelmTheme.liveBadge : Qt.rgba(1, 1, 1, 0.14)
                Row {
                    id: badgeRow
                    anchors.centerIn: parent
                    spacing: 4
                    MaterialIcon {
                        visible: row.modelData.catchUp
                        name: "history"
                        size: 14
                        color: "white"
                        anchors.verticalCenter: parent.verticalCenter
                    }
                    PlainText {
                        anchors.verticalCenter: parent.verticalCenter
                        text: row.modelData.onNow ? qsTr("LIVE") : (row.modelData.playing ? qsTr("Playing") : qsTr("Watch"))
                        color: "white"
                        font.pixelSize: 11
                        font.weight: Font.Black
                    }
                }
            }
            MouseArea {
                anchors.fill: parent
                onClicked: {
                    list.currentIndex = row.index
                    sheet.guide.chooseProgramme(row.index)
                }
            }
        }
    }
}
