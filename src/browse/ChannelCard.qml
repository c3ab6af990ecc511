import QtQuick
import QtQuick.Controls.Basic
import Tiravond.Shell
import Tiravond.Style

// One tile of a section grid: a channel tile for live channels, a poster otherwise, with the
// optional corner button and the optional download overlay. Activation opens the entry when
// it can be opened; a card that cannot still takes the focus.
// A card with a menu action opens its actions sheet on the Menu key, on Select, Enter or
// keypad Enter held for 600 ms, on a right click or a long press; a shorter press of those
// keys opens the card when the key goes up.
RemoteActivatable {
    id: card
    // Said with the card's name by screen readers: favourite, the download, what is on now.
    property string stateText
    Accessible.role: Accessible.ListItem
    Accessible.name: card.name
    Accessible.description: [card.stateText, card.hasDownload ? card.downloadStatus : "", guideLine.visible ? guideLine.spokenText : ""].filter(t => t !== "").join(", ")
    Accessible.onPressAction: card.activate()
    property string name
    property string logoUrl
    property bool poster: true
    property var openAction
    property var cornerAction
    property string actionIcon
    property string actionLabel
    property bool hasDownload: false
    property real downloadProgress: 0
    property string downloadStatus
    property bool downloadFailed: false
    property bool downloadPaused: false
    property var pauseResumeAction
    property var deleteDownloadAction
    property var menuAction
    // Live tiles: the page's guide and the card's grid row; no guide line without them.
    property var guide: null
    property int guideRow: -1

    readonly property bool focusLook: activeFocus
    readonly property int holdMs: 600
    property bool holding: false

    function holdKey(key) {
        return key === Qt.Key_Return || key === Qt.Key_Enter || key === Qt.Key_Select
    }

    action: openAction
    Keys.onPressed: (event) => {
        if (!card.menuAction)
            return
        if (event.key === Qt.Key_Menu) {
            event.accepted = true
            if (!event.isAutoRepeat)
                card.menuAction()
        } else if (card.holdKey(event.key)) {
            event.accepted = true
            if (!event.isAutoRepeat && !card.holding) {
                card.holding = true
                holdTimer.restart()
            }
        }
    }
    Keys.onReleased: (event) => {
        if (!card.holding || !card.holdKey(event.key))
            return
        event.accepted = true
        if (event.isAutoRepeat)
            return
        card.holding = false
        if (holdTimer.running) {
            holdTimer.stop()
            card.activate()
        }
    }
    onActiveFocusChanged: if (!activeFocus) {
        holdTimer.stop()
        holding = false
    }

    Timer {
        id: holdTimer
        interval: card.holdMs
        onTriggered: {
            card.holding = false
            if (card.menuAction)
                card.menuAction()
        }
    }
    scale: focusLook ? 1.045 : 1
    z: focusLook ? 2 : 0
    Behavior on scale { NumberAnimation { duration: 140 } }

    // Shadow: raised further while focused.
    QuelmGlow {
        anchors.fill: parent
        focused: card.focusLook
        cornerRadius: 14
        offset: 2
        blur: 6
        color: QuelmTheme.tileShadow
        focusedOffset: 6
        focusedBlur: 20
        focusedColor: QuelmTheme.tileShadowFocused
        focusedSpread: 0
    }

    // The rounded corners come from the shapes themselves (and from the poster, cut round as it
    // is decoded), so nothing is masked per frame.
    Item {
        id: content
        anchors.fill: parent

        // A drawn poster covers it whole.
        Rectangle {
            anchors.fill: parent
            radius: 14
            color: card.poster ? QuelmTheme.posterBackdrop : "white"
            visible: !card.poster || picture.status !== Image.Ready
        }

        Item {
            id: imageArea
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.bottom: card.poster ? parent.bottom : nameStrip.top
            anchors.margins: card.poster ? 0 : 10

            ProviderImage {
                id: picture
                objectName: "cardImage"
                anchors.fill: parent
                address: card.logoUrl
                fillMode: card.poster ? Image.PreserveAspectCrop : Image.PreserveAspectFit
                cornerRadius: card.poster ? 14 : 0
                shadeHeight: card.poster ? posterShade.height : 0
                outlineWidth: card.poster ? outline.restWidth : 0
                outlineColor: outline.restColor
                sourceSize.width: Math.ceil(width)
                sourceSize.height: card.poster ? Math.ceil(height) : 0
                visible: status === Image.Ready
            }

            MaterialIcon {
                objectName: "fallbackIcon"
                anchors.centerIn: parent
                name: card.poster ? "movie" : "tv"
                size: 42
                color: QuelmTheme.globe
                visible: card.logoUrl === "" || picture.status === Image.Error
            }
        }

        // Channel tile: the name on a strip under the logo.
        Rectangle {
            id: nameStrip
            visible: !card.poster
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: card.poster ? 0 : Math.max(48, stripColumn.implicitHeight + 14)
            radius: 14
            color: QuelmTheme.tileStrip
            // Square at the top, where it meets the logo.
            Rectangle {
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.top: parent.top
                height: parent.radius
                color: parent.color
            }
            Column {
                id: stripColumn
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                anchors.margins: 6
                spacing: 4
                PlainText {
                    id: stripText
                    width: parent.width
                    text: card.name
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    // One line leaves room for the guide line.
                    maximumLineCount: guideLine.present ? 1 : 2
                    elide: Text.ElideRight
                    color: QuelmTheme.text
                    font.pixelSize: 14
                    font.bold: true
                }
                GuideCardLine {
                    id: guideLine
                    objectName: "guideLine"
                    width: parent.width
                    guide: card.poster ? null : card.guide
                    row: card.guideRow
                }
            }
        }

        // Poster: the name on a band fading to black, which a drawn poster has painted in.
        Item {
            id: posterShade
            visible: card.poster
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: Math.max(64, posterText.implicitHeight + 28)
            Rectangle {
                anchors.fill: parent
                visible: picture.status !== Image.Ready
                // Its top corners are clear anyway; the bottom ones follow the card's.
                radius: 14
                gradient: Gradient {
                    GradientStop { position: 0.0; color: "transparent" }
                    GradientStop { position: 1.0; color: Qt.rgba(0, 0, 0, 0.7) }
                }
            }
            PlainText {
                id: posterText
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                anchors.margins: 10
                text: card.name
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
                color: "white"
                font.pixelSize: 14
                font.bold: true
            }
        }
    }

    Rectangle {
        id: outline
        readonly property real restWidth: 0.8
        readonly property color restColor: QuelmTheme.tileOutline
        anchors.fill: parent
        radius: 14
        color: "transparent"
        border.width: card.focusLook ? 3 : restWidth
        border.color: card.focusLook ? QuelmTheme.secondary : restColor
        // A drawn poster has the outline at rest painted in.
        visible: card.focusLook || !card.poster || picture.status !== Image.Ready
    }

    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.LeftButton | Qt.RightButton
        cursorShape: card.openAction ? Qt.PointingHandCursor : Qt.ArrowCursor
        onClicked: (mouse) => {
            card.forceActiveFocus()
            if (mouse.button === Qt.RightButton) {
                if (card.menuAction)
                    card.menuAction()
            } else {
                card.activate()
            }
        }
        onPressAndHold: (mouse) => {
            card.forceActiveFocus()
            if (card.menuAction)
                card.menuAction()
        }
    }

    // Corner button: removes the entry from the personal list shown.
    RoundButton {
        id: corner
        objectName: "cornerButton"
        visible: !!card.cornerAction
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.margins: 6
        width: 36
        height: 36
        focusPolicy: Qt.NoFocus
        ToolTip.visible: hovered
        ToolTip.text: card.actionLabel
        background: Item {
            QuelmGlow { anchors.fill: parent; cornerRadius: 18; hollow: false }
            Rectangle {
                anchors.fill: parent
                radius: 18
                color: Qt.rgba(1, 1, 1, 0.94)
            }
        }
        contentItem: MaterialIcon { name: card.actionIcon; size: 20; color: QuelmTheme.gradient[2] }
        onClicked: card.cornerAction()
    }

    // Download overlay: status, pause/resume and delete, and the progress bar.
    QuelmGlow {
        visible: overlay.visible
        x: overlay.x
        y: overlay.y
        width: overlay.width
        height: overlay.height
        focused: card.downloadFailed
        cornerRadius: 10
        hollow: false
    }
    Rectangle {
        id: overlay
        objectName: "downloadOverlay"
        visible: card.hasDownload
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 8
        height: overlayColumn.implicitHeight + 12
        radius: 10
        color: Qt.rgba(1, 1, 1, 0.94)

        Column {
            id: overlayColumn
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            anchors.margins: 8
            spacing: 4

            Row {
                width: parent.width
                spacing: 5
                MaterialIcon {
                    id: statusIcon
                    objectName: "downloadStatusIcon"
                    anchors.verticalCenter: parent.verticalCenter
                    name: card.downloadFailed ? "error" : "file_download"
                    size: 14
                    color: card.downloadFailed ? QuelmTheme.error : QuelmTheme.gradient[2]
                }
                PlainText {
                    objectName: "downloadStatus"
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width - statusIcon.width - 5
                           - (pauseButton.visible ? pauseButton.width + 5 : 0)
                           - (deleteButton.visible ? deleteButton.width + 5 : 0)
                    text: card.downloadStatus
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    color: QuelmTheme.text
                    font.pointSize: 10.5 * 0.75 // 10.5 px
                    font.bold: true
                }
                RoundButton {
                    id: pauseButton
                    objectName: "pauseResumeButton"
                    visible: !!card.pauseResumeAction
                    width: 26
                    height: 26
                    focusPolicy: Qt.NoFocus
                    readonly property string glyph: card.downloadPaused || card.downloadFailed ? "play_arrow" : "pause"
                    contentItem: MaterialIcon { name: pauseButton.glyph; size: 16; color: QuelmTheme.navy }
                    onClicked: card.pauseResumeAction()
                }
                RoundButton {
                    id: deleteButton
                    objectName: "deleteDownloadButton"
                    visible: (card.downloadPaused || card.downloadFailed) && !!card.deleteDownloadAction
                    width: 26
                    height: 26
                    focusPolicy: Qt.NoFocus
                    contentItem: MaterialIcon { name: "delete"; size: 16; color: QuelmTheme.navy }
                    onClicked: card.deleteDownloadAction()
                }
            }

            // Runs indeterminate until the first bytes are counted.
            Rectangle {
                id: bar
                objectName: "downloadBar"
                visible: !card.downloadFailed
                readonly property bool indeterminate: !(card.downloadProgress > 0)
                width: parent.width
                height: 4
                radius: 2
                color: QuelmTheme.progressTrack
                clip: true
                Rectangle {
                    visible: !bar.indeterminate
                    width: parent.width * Math.min(1, card.downloadProgress)
                    height: parent.height
                    radius: 2
                    color: QuelmTheme.secondary
                }
                Rectangle {
                    id: runner
                    visible: bar.indeterminate
                    width: parent.width / 3
                    height: parent.height
                    radius: 2
                    color: QuelmTheme.secondary
                    NumberAnimation on x {
                        running: bar.visible && bar.indeterminate
                        from: -runner.width
                        to: bar.width
                        duration: 1100
                        loops: Animation.Infinite
                    }
                }
            }
        }
    }
}
