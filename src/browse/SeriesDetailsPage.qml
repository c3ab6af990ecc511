import QtQuick
import QtQuick.Controls.Basic
import Tiravond.Shell
import Tiravond.Browse as Browse
import Tiravond.Style

// One series whole: backdrop and cover, title, facts, "Continue", plot and cast; the seasons
// as a row of tabs over the selected season's episodes. The back control holds the focus until
// the episodes arrive, then the first episode of the shown season takes it.
FocusScope {
    id: page
    property Browse.SeriesDetailsPage vm

    Keys.onEscapePressed: page.vm.close()
    Keys.onBackPressed: page.vm.close()
    Component.onCompleted: {
        back.forceActiveFocus()
        Qt.callLater(page.focusFirstEpisode)
    }

    // Back on the page (from the player) with the focus on none of its controls: onto the list.
    onActiveFocusChanged: if (activeFocus) Qt.callLater(page.restoreFocus)
    function restoreFocus() {
        if (!page.activeFocus || back.activeFocus || continueButton.activeFocus || seasonTabs.activeFocus
                || episodeList.activeFocus)
            return
        if (vm && vm.state === stateReady && episodeList.count > 0)
            episodeList.forceActiveFocus()
        else
            back.forceActiveFocus()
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

    Rectangle { anchors.fill: parent; color: QuelmTheme.background }

    // The backdrop fades into the page; no effect runs per frame.
    ProviderImage {
        id: backdrop
        objectName: "seriesBackdrop"
        anchors.left: parent.left
        anchors.right: parent.right
        height: 320
        address: page.vm ? page.vm.backdrop : ""
        fillMode: Image.PreserveAspectCrop
        opacity: 0.55
        visible: address !== ""
    }
    Rectangle {
        anchors.fill: backdrop
        visible: backdrop.visible
        gradient: Gradient {
            GradientStop { position: 0.0; color: Qt.rgba(0.957, 0.953, 0.973, 0.2) }
            GradientStop { position: 1.0; color: QuelmTheme.background }
        }
    }

    RemoteActivatable {
        id: back
        objectName: "backButton"
        x: 12
        y: 10
        width: 44
        height: 44
        activeFocusOnTab: true
        action: () => page.vm.close()
        Accessible.role: Accessible.Button
        Accessible.name: qsTr("Back")
        Keys.onDownPressed: (continueButton.visible ? continueButton : seasonTabs.count > 1 ? seasonTabs : episodeList).forceActiveFocus()
        Rectangle {
            anchors.fill: parent
            radius: 22
            color: back.activeFocus ? QuelmTheme.focusFill : Qt.rgba(1, 1, 1, 0.7)
            border.width: back.activeFocus ? 2 : 0
            border.color: QuelmTheme.secondary
        }
        MaterialIcon { anchors.centerIn: parent; name: "arrow_back"; color: QuelmTheme.text }
        MouseArea { anchors.fill: parent; onClicked: back.activate() }
    }

    Rectangle {
        id: coverFrame
        x: 48
        y: 64
        width: 150
        height: 214
        radius: 12
        color: QuelmTheme.posterBackdrop
        clip: true
        ProviderImage {
            objectName: "seriesCover"
            anchors.fill: parent
            address: page.vm ? page.vm.cover : ""
            fillMode: Image.PreserveAspectCrop
        }
    }

    Column {
        id: header
        anchors.left: coverFrame.right
        anchors.leftMargin: 28
        anchors.right: parent.right
        anchors.rightMargin: 48
        y: coverFrame.y
        spacing: 10

        PlainText {
            objectName: "seriesTitle"
            width: parent.width
            text: page.vm ? page.vm.title : ""
            elide: Text.ElideRight
            color: QuelmTheme.text
            font.pixelSize: 28
            font.bold: true
        }
        PlainText {
            objectName: "seriesFacts"
            width: parent.width
            visible: text !== ""
            text: page.vm ? [page.vm.facts, page.vm.genre].filter(t => t !== "").join("  \u2022  ") : ""
            color: QuelmTheme.grey
            font.pixelSize: 15
            elide: Text.ElideRight
        }
        DetailsButton {
            id: continueButton
            objectName: "continueButton"
            visible: page.vm && page.vm.continueText !== ""
            text: page.vm ? page.vm.continueText : ""
            icon: "play_arrow"
            primary: true
            action: () => page.vm.continueWatching()
            KeyNavigation.up: back
            Keys.onDownPressed: (seasonTabs.count > 1 ? seasonTabs : episodeList).forceActiveFocus()
        }
        PlainText {
            objectName: "seriesPlot"
            width: parent.width
            visible: text !== ""
            text: page.vm ? page.vm.plot : ""
            color: QuelmTheme.text
            font.pixelSize: 15
            wrapMode: Text.Wrap
            maximumLineCount: continueButton.visible ? 3 : 5
            elide: Text.ElideRight
        }
        PlainText {
            objectName: "seriesCast"
            width: parent.width
            visible: page.vm && page.vm.cast !== ""
            text: page.vm ? qsTr("Cast: %1").arg(page.vm.cast) : ""
            color: QuelmTheme.grey
            font.pixelSize: 13
            elide: Text.ElideRight
        }
    }

    // The seasons, when there is more than one.
    ListView {
        id: seasonTabs
        objectName: "seasonTabs"
        x: 48
        y: coverFrame.y + coverFrame.height + 16
        width: parent.width - 96
        height: visible ? 44 : 0
        visible: count > 1
        orientation: ListView.Horizontal
        spacing: 10
        clip: true
        activeFocusOnTab: true
        highlightMoveDuration: 0
        model: page.vm ? page.vm.seasons : []
        currentIndex: page.vm ? page.vm.selectedSeason : 0
        Keys.onUpPressed: (continueButton.visible ? continueButton : back).forceActiveFocus()
        Keys.onDownPressed: episodeList.forceActiveFocus()
        delegate: RemoteActivatable {
            id: tab
            objectName: "seasonTab"
            required property int index
            required property var modelData
            readonly property bool chosen: page.vm && page.vm.selectedSeason === index
            width: label.implicitWidth + 36
            height: 40
            Accessible.role: Accessible.PageTab
            Accessible.name: modelData.name
            action: () => page.vm.selectSeason(tab.index)
            // Moving along the tabs shows each season at once.
            onActiveFocusChanged: if (activeFocus) page.vm.selectSeason(tab.index)
            Rectangle {
                anchors.fill: parent
                radius: height / 2
                color: tab.chosen ? QuelmTheme.primary : "white"
                border.width: tab.activeFocus ? 3 : 1
                border.color: tab.activeFocus ? QuelmTheme.secondary : QuelmTheme.border
            }
            PlainText {
                id: label
                anchors.centerIn: parent
                text: tab.modelData.name
                color: tab.chosen ? "white" : QuelmTheme.text
                font.pixelSize: 14
                font.bold: true
            }
            MouseArea {
                anchors.fill: parent
                onClicked: {
                    tab.forceActiveFocus()
                    tab.activate()
                }
            }
        }
    }

    Item {
        id: body
        anchors.top: seasonTabs.visible ? seasonTabs.bottom : coverFrame.bottom
        anchors.topMargin: 12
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
            anchors.leftMargin: 48
            anchors.rightMargin: 48
            anchors.bottomMargin: 16
            visible: page.vm && page.vm.state === page.stateReady
            clip: true
            spacing: 10
            activeFocusOnTab: true
            highlightMoveDuration: 0
            model: page.vm ? page.vm.episodes : []
            KeyNavigation.priority: KeyNavigation.AfterItem
            // Above the first episode: the seasons, "Continue" or the back control.
            Keys.onUpPressed: (event) => {
                if (episodeList.currentIndex > 0) {
                    event.accepted = false
                    return
                }
                (seasonTabs.visible ? seasonTabs : continueButton.visible ? continueButton : back).forceActiveFocus()
            }
            Keys.onPressed: (event) => { if (ListTravel.handle(episodeList, event, 1)) event.accepted = true }
            ScrollBar.vertical: ScrollBar { objectName: "episodeScrollBar" }
            delegate: RemoteActivatable {
                id: episode
                objectName: "episodeCard"
                required property int index
                required property var modelData
                width: ListView.view.width
                height: 92
                action: () => page.vm.play(episode.index)
                Accessible.role: Accessible.Button
                Accessible.name: modelData.title
                // Read again whenever the marks change; the rows stay.
                readonly property real progress: page.vm && page.vm.marks >= 0 ? page.vm.progressAt(index) : 0
                readonly property bool watched: page.vm && page.vm.marks >= 0 ? page.vm.watchedAt(index) : false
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
                }
                Rectangle {
                    id: thumbFrame
                    x: 10
                    anchors.verticalCenter: parent.verticalCenter
                    width: 128
                    height: 72
                    radius: 8
                    color: QuelmTheme.posterBackdrop
                    clip: true
                    ProviderImage {
                        anchors.fill: parent
                        address: episode.modelData.thumbnail
                        fillMode: Image.PreserveAspectCrop
                        sourceSize.width: 256
                    }
                    // How far a saved position has gone.
                    Rectangle {
                        objectName: "episodeProgress"
                        anchors.left: parent.left
                        anchors.bottom: parent.bottom
                        height: 4
                        width: parent.width * episode.progress
                        color: QuelmTheme.secondary
                        visible: episode.progress > 0
                    }
                }
                Column {
                    anchors.left: thumbFrame.right
                    anchors.leftMargin: 14
                    anchors.right: marks.left
                    anchors.rightMargin: 12
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 3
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
                        text: episode.modelData.length !== "" ? episode.modelData.subtitle + "  \u2022  " + episode.modelData.length
                                                              : episode.modelData.subtitle
                        elide: Text.ElideRight
                        color: QuelmTheme.grey
                        font.pixelSize: 13
                    }
                    // The plot while the episode has the focus.
                    PlainText {
                        objectName: "episodePlot"
                        width: parent.width
                        visible: episode.activeFocus && text !== ""
                        text: episode.modelData.plot
                        elide: Text.ElideRight
                        wrapMode: Text.Wrap
                        maximumLineCount: 2
                        color: QuelmTheme.text
                        font.pixelSize: 12
                    }
                }
                Row {
                    id: marks
                    anchors.right: parent.right
                    anchors.rightMargin: 18
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 10
                    MaterialIcon {
                        objectName: "watchedMark"
                        visible: episode.watched
                        name: "check_circle"
                        size: 24
                        color: QuelmTheme.primary
                        Accessible.name: qsTr("Watched")
                    }
                    MaterialIcon {
                        name: "play_arrow"
                        size: 28
                        color: QuelmTheme.secondary
                    }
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
