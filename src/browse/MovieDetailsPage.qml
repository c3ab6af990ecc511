import QtQuick
import QtQuick.Controls.Basic
import Tiravond.Shell
import Tiravond.Browse as Browse
import Tiravond.Style

// A movie before it plays: backdrop and poster, title, facts, actions, plot and credits. The
// first action (Play or Resume) holds the focus, so Enter on a poster and Enter again plays.
FocusScope {
    id: page
    property Browse.MovieDetailsPage vm

    Keys.onEscapePressed: page.vm.close()
    Keys.onBackPressed: page.vm.close()
    Component.onCompleted: page.restoreFocus()
    onActiveFocusChanged: if (activeFocus) Qt.callLater(page.restoreFocus)

    // The action that had the focus, by key; the first one at the start.
    property string focusedKey: ""

    // When the focus is on the page but on none of its controls (at the start, back from the
    // player, or when the focused action went away): onto the remembered action, else the first.
    function restoreFocus() {
        if (!page.vm || back.activeFocus)
            return
        for (let i = 0; i < actionRepeater.count; ++i) {
            if (actionRepeater.itemAt(i) && actionRepeater.itemAt(i).activeFocus)
                return
        }
        if (!page.activeFocus && page.focusedKey !== "")
            return
        page.focusAction()
    }

    // The remembered action, else the first.
    function focusAction() {
        let target = actionRepeater.itemAt(0)
        for (let j = 0; j < actionRepeater.count; ++j) {
            const item = actionRepeater.itemAt(j)
            if (item && item.modelData === page.focusedKey)
                target = item
        }
        if (target)
            target.forceActiveFocus()
    }

    Rectangle { anchors.fill: parent; color: QuelmTheme.background }

    // The backdrop fades into the page; no effect runs per frame.
    ProviderImage {
        id: backdrop
        objectName: "movieBackdrop"
        anchors.left: parent.left
        anchors.right: parent.right
        height: parent.height * 0.55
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
        Keys.onDownPressed: page.focusAction()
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
        id: posterFrame
        x: 48
        y: 84
        width: Math.min(280, page.width * 0.24)
        height: width / 0.7
        radius: 14
        color: QuelmTheme.posterBackdrop
        clip: true
        ProviderImage {
            objectName: "moviePoster"
            anchors.fill: parent
            address: page.vm ? page.vm.poster : ""
            fillMode: Image.PreserveAspectCrop
        }
        // How far a saved position has gone.
        Rectangle {
            anchors.left: parent.left
            anchors.bottom: parent.bottom
            height: 6
            width: parent.width * (page.vm ? page.vm.progress : 0)
            color: QuelmTheme.secondary
            visible: width > 0
        }
    }

    Column {
        id: facts
        anchors.left: posterFrame.right
        anchors.leftMargin: 36
        anchors.right: parent.right
        anchors.rightMargin: 48
        y: posterFrame.y
        spacing: 14

        PlainText {
            objectName: "movieTitle"
            width: parent.width
            text: page.vm ? page.vm.title : ""
            color: QuelmTheme.text
            font.pixelSize: 32
            font.bold: true
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
        }
        Row {
            spacing: 12
            PlainText {
                objectName: "movieFacts"
                text: page.vm ? page.vm.facts : ""
                color: QuelmTheme.grey
                font.pixelSize: 16
                anchors.verticalCenter: parent.verticalCenter
            }
            BusyIndicator {
                objectName: "detailsLoading"
                width: 24
                height: 24
                running: visible
                visible: page.vm && page.vm.loading
            }
        }
        PlainText {
            objectName: "movieGenre"
            width: parent.width
            visible: text !== ""
            text: page.vm ? page.vm.genre : ""
            color: QuelmTheme.navy
            font.pixelSize: 15
            elide: Text.ElideRight
        }
        Flow {
            id: actionRow
            objectName: "movieActions"
            width: parent.width
            spacing: 12
            Repeater {
                id: actionRepeater
                model: page.vm ? page.vm.actionKeys : []
                onItemAdded: (index, item) => Qt.callLater(page.restoreFocus)
                delegate: DetailsButton {
                    id: actionButton
                    required property int index
                    required property string modelData
                    readonly property var row: page.vm ? page.vm.actions[index] : undefined
                    objectName: "action_" + modelData
                    text: row ? row.text : ""
                    icon: row ? row.icon : ""
                    primary: index === 0
                    action: () => page.vm.runAction(actionButton.modelData)
                    KeyNavigation.up: back
                    onActiveFocusChanged: if (activeFocus) page.focusedKey = modelData
                    Keys.onLeftPressed: (event) => {
                        const previous = actionRepeater.itemAt(actionButton.index - 1)
                        if (previous) previous.forceActiveFocus()
                        event.accepted = true
                    }
                    Keys.onRightPressed: (event) => {
                        const next = actionRepeater.itemAt(actionButton.index + 1)
                        if (next) next.forceActiveFocus()
                        event.accepted = true
                    }
                }
            }
        }
        PlainText {
            objectName: "moviePlot"
            width: parent.width
            visible: text !== ""
            text: page.vm ? page.vm.plot : ""
            color: QuelmTheme.text
            font.pixelSize: 16
            lineHeight: 1.2
            wrapMode: Text.Wrap
            maximumLineCount: 6
            elide: Text.ElideRight
        }
        PlainText {
            objectName: "movieDirector"
            width: parent.width
            visible: page.vm && page.vm.director !== ""
            text: page.vm ? qsTr("Director: %1").arg(page.vm.director) : ""
            color: QuelmTheme.grey
            font.pixelSize: 14
            elide: Text.ElideRight
        }
        PlainText {
            objectName: "movieCast"
            width: parent.width
            visible: page.vm && page.vm.cast !== ""
            text: page.vm ? qsTr("Cast: %1").arg(page.vm.cast) : ""
            color: QuelmTheme.grey
            font.pixelSize: 14
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
        }
    }
}
