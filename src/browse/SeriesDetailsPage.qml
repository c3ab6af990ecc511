import QtQuick
import QtQuick.Controls.Basic
import Tiravond.Shell
import Tiravond.Browse as Browse
import Tiravond.Style

// The episodes of one series: waiting, failure text, empty text or the list; a card plays
// its episode. The back control holds the focus until the episodes arrive, then the first
// episode takes it.
FocusScope {
    id: page
    property Browse.SeriesDetailsPage vm

    Keys.onEscapePressed: page.vm.close()
    Keys.onBackPressed: page.vm.close()
    Component.onCompleted: {
        back.forceActiveFocus()
        Qt.callLater(page.focusFirstEpisode)
    }

    readonly property int stateLoading: 0
    readonly property int stateReady: 3

    // Only while the user has not moved on from where the page started.
    function focusFirstEpisode() {
        if (!vm || vm.state !== stateReady || episodeList.count === 0 || !back.activeFocus)
            return
        episodeList.currentIndex = 0
        episodeList.positionViewAtBeginning()
        episodeList.forceActiveFocus()
    }

    Connections {
        target: page.vm
        // After the list has taken the episodes.
        function onStateChanged() { Qt.callLater(page.focusFirstEpisode) }
    }

    Rectangle {
        id: titleBar
        width: parent.width
        height: 64
        color: "white"

        RemoteActivatable {
            id: back
            objectName: "backButton"
            anchors.left: parent.left
            anchors.leftMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            width: 44
            height: 44
            activeFocusOnTab: true
            action: () => page.vm.close()
            KeyNavigation.down: episodeList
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
        // Centred in the bar like every title; kept clear of the back control on both sides.
        PlainText {
            objectName: "seriesTitle"
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.leftMargin: back.x + back.width + 16
            anchors.rightMargin: back.x + back.width + 16
            anchors.verticalCenter: parent.verticalCenter
            horizontalAlignment: Text.AlignHCenter
            text: page.vm ? page.vm.title : ""
            elide: Text.ElideRight
            color: QuelmTheme.text
            font.pixelSize: 20
            font.bold: true
        }
    }

    Item {
        id: body
        anchors.top: titleBar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom

        BusyIndicator {
            objectName: "episodesLoading"
            anchors.centerIn: parent
            running: visible
            visible: page.vm && page.vm.state === page.stateLoading
        }

        PlainText {
            objectName: "episodesMessage"
            anchors.centerIn: parent
            visible: text !== ""
            text: page.vm ? page.vm.message : ""
            color: QuelmTheme.grey
            font.pixelSize: 16
        }

        ListView {
            id: episodeList
            objectName: "episodeList"
            anchors.fill: parent
            anchors.margins: 24
            visible: page.vm && page.vm.state === page.stateReady
            clip: true
            spacing: 10
            activeFocusOnTab: true
            highlightMoveDuration: 0
            model: page.vm ? page.vm.episodes : []
            KeyNavigation.priority: KeyNavigation.AfterItem
            KeyNavigation.up: back
            Keys.onPressed: (event) => { if (ListTravel.handle(episodeList, event, 1)) event.accepted = true }
            ScrollBar.vertical: ScrollBar { objectName: "episodeScrollBar" }
            delegate: RemoteActivatable {
                id: episode
                objectName: "episodeCard"
                required property int index
                required property var modelData
                width: ListView.view.width
                height: 68
                action: () => page.vm.play(episode.index)
                // The Menu key opens the episode's actions, as on the cards.
                Keys.onPressed: (event) => {
                    if (event.key === Qt.Key_Menu) {
                        event.accepted = true
                        if (!event.isAutoRepeat)
                            page.vm.episodeMenu(episode.index)
                    }
                }

                Rectangle {
                    anchors.fill: parent
                    radius: 14
                    color: "white"
                    border.width: episode.activeFocus ? 2.2 : 0.8
                    border.color: episode.activeFocus ? QuelmTheme.secondary : QuelmTheme.border
                    QuelmGlow { anchors.fill: parent; z: -1; focused: episode.activeFocus }
                }
                Column {
                    anchors.left: parent.left
                    anchors.leftMargin: 18
                    anchors.right: playIcon.left
                    anchors.rightMargin: 12
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 4
                    PlainText {
                        width: parent.width
                        text: episode.modelData.title
                        elide: Text.ElideRight
                        color: QuelmTheme.text
                        font.pixelSize: 15
                        font.bold: true
                    }
                    PlainText {
                        width: parent.width
                        text: episode.modelData.subtitle
                        elide: Text.ElideRight
                        color: QuelmTheme.grey
                        font.pixelSize: 13
                    }
                }
                MaterialIcon {
                    id: playIcon
                    anchors.right: parent.right
                    anchors.rightMargin: 18
                    anchors.verticalCenter: parent.verticalCenter
                    name: "play_arrow"
                    size: 28
                    color: QuelmTheme.secondary
                }
                MouseArea {
                    anchors.fill: parent
                    onClicked: {
                        episode.forceActiveFocus()
                        episode.activate()
                    }
                }
            }
        }
    }
}
