import QtQuick
import QtQuick.Controls.Basic
import Tiravond.Shell
import Tiravond.Player
import Tiravond.Style

// The full-window player. Layers from the bottom: the picture (black once closed, the error
// view after a failure, else the video with its subtitles and, for movies and episodes, the
// control bar), the loading veil, the live controls, "Back" and the centre message. The
// page holds the keyboard focus and hands every key to its view-model.
Item {
    id: page
    objectName: "playerPage"
    property DesktopPlayerPage vm

    readonly property bool live: vm ? vm.live : false
    readonly property bool fullScreen: vm !== null && vm.controlBar.fullScreen
    // A movie in full screen shows its picture and bar alone; a channel keeps its layers.
    readonly property bool barOnly: fullScreen && !live
    readonly property bool showingPicture: vm !== null && !vm.closedView && !vm.failed
    readonly property var viewWindow: Window.window
    // Set while this page has put the window into full screen.
    property bool windowFullScreen: false
    property int visibilityBeforeFullScreen: Window.Windowed

    focus: true
    // Screen readers: the page holds the focus, and its accessible name is what the reader says
    // now: the message shown, else the channel switched to, else what plays. Each change is a
    // name change of the focused item, which readers speak (Qt 6.4 has no announcement call).
    Accessible.role: Accessible.Pane
    Accessible.name: !page.vm ? "" : page.vm.overlayMessage !== "" ? page.vm.overlayMessage
                     : page.vm.channels && page.vm.channels.bannerVisible
                       ? (page.vm.channels.bannerNumber + " " + page.vm.channels.bannerName).trim()
                       : page.vm.title
    Component.onCompleted: {
        page.forceActiveFocus()
        if (page.vm && page.viewWindow)
            page.vm.setViewWindow(page.viewWindow)
    }
    Component.onDestruction: page.leaveWindowFullScreen()
    StackView.onActivated: page.forceActiveFocus()
    onViewWindowChanged: if (page.vm && page.viewWindow) page.vm.setViewWindow(page.viewWindow)
    onFullScreenChanged: page.fullScreen ? page.enterWindowFullScreen() : page.leaveWindowFullScreen()

    function enterWindowFullScreen() {
        const w = page.viewWindow
        if (!w || page.windowFullScreen)
            return
        page.visibilityBeforeFullScreen = w.visibility
        page.windowFullScreen = true
        w.showFullScreen()
    }
    function leaveWindowFullScreen() {
        const w = page.viewWindow
        if (!w || !page.windowFullScreen)
            return
        page.windowFullScreen = false
        if (page.visibilityBeforeFullScreen === Window.Maximized)
            w.showMaximized()
        else
            w.showNormal()
    }

    function within(item, ancestor) {
        for (let i = item; i; i = i.parent) {
            if (i === ancestor)
                return true
        }
        return false
    }
    // Controls that hide take the focus with them: give it back to the page unless it has
    // gone elsewhere (the sheet).
    function reclaimFocus() {
        if (page.activeFocus)
            return
        const current = page.Window.activeFocusItem
        if (!current || page.within(current, page) || page.within(page, current))
            page.forceActiveFocus()
    }
    // To the next or previous of the page's controls.
    function moveFocus(forward) {
        const from = page.Window.activeFocusItem ?? page
        const next = from.nextItemInFocusChain(forward)
        if (next && next !== page && page.within(next, page))
            next.forceActiveFocus()
    }

    // Every key goes to the view-model's key table, full screen's included; what it does not
    // take either passes on or moves the focus between the controls.
    Keys.onPressed: event => {
        if (!page.vm)
            return
        const movieBar = !page.live && picture.item ? picture.item : null
        const onControls = movieBar !== null && movieBar.focusOnButtons()
        const outcome = page.vm.routeKey(event.key, event.isAutoRepeat, onControls)
        switch (outcome) {
        case DesktopPlayerPage.KeyFocusNext:
        case DesktopPlayerPage.KeyFocusPrevious:
            page.moveFocus(outcome === DesktopPlayerPage.KeyFocusNext)
            event.accepted = true
            break
        case DesktopPlayerPage.KeyFocusLeft:
        case DesktopPlayerPage.KeyFocusRight:
            if (movieBar)
                movieBar.focusAlong(outcome === DesktopPlayerPage.KeyFocusRight ? 1 : -1)
            event.accepted = true
            break
        case DesktopPlayerPage.KeyFocusUp:
        case DesktopPlayerPage.KeyFocusDown:
            if (movieBar)
                movieBar.focusAcross(outcome === DesktopPlayerPage.KeyFocusDown ? 1 : -1)
            event.accepted = true
            break
        default:
            event.accepted = outcome === DesktopPlayerPage.KeyHandled
        }
    }

    Connections {
        target: page.vm
        function onStateChanged() {
            if (page.live && !page.vm.controlsVisible)
                page.reclaimFocus()
        }
    }
    Connections {
        target: page.vm ? page.vm.controlBar : null
        function onShownChanged() {
            if (!page.vm.controlBar.shown)
                page.reclaimFocus()
        }
    }

    // 1. The picture. Its own black lies beneath the scene while it is shown (see
    // PlayerPicture): an opaque backdrop here would cover it.
    Rectangle {
        anchors.fill: parent
        color: "black"
        visible: !page.showingPicture
    }
    Loader {
        id: picture
        anchors.fill: parent
        visible: page.showingPicture
        sourceComponent: page.vm === null ? null : page.live ? livePicture : moviePicture
    }
    Component {
        id: livePicture
        Item {
            PlayerPicture {
                anchors.fill: parent
                engine: page.vm.engine
                aspectMode: page.vm.aspectMode
                subtitleSize: page.vm.subtitleSize
                subtitleBackground: page.vm.subtitleBackground
            }
            HoverHandler {
                onPointChanged: if (hovered) page.vm.pointerActivity()
            }
            // A click that no control takes shows or hides the controls; a double click
            // switches full screen and leaves the controls as they were.
            MouseArea {
                objectName: "livePictureArea"
                anchors.fill: parent
                onClicked: page.vm.toggleControls()
                onDoubleClicked: {
                    page.vm.toggleControls()
                    page.vm.toggleFullScreen()
                }
            }
        }
    }
    Component {
        id: moviePicture
        MovieSeriesVideo {
            vm: page.vm
            pageItem: page
        }
    }
    PlainText {
        id: errorView
        objectName: "errorView"
        anchors.centerIn: parent
        visible: page.vm !== null && page.vm.failed && !page.vm.closedView
        text: page.vm !== null ? page.vm.failureText : ""
        width: Math.min(parent.width - 64, 720)
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.WordWrap
        color: Qt.rgba(1, 1, 1, 0.88)
        font.pixelSize: 18
    }
    PlayerTextButton {
        objectName: "retryButton"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.top: errorView.bottom
        anchors.topMargin: 16
        visible: page.vm !== null && page.vm.failed && !page.vm.closedView
        symbol: "refresh"
        label: qsTr("Retry")
        action: () => page.vm.session.retry()
    }

    // 2. The loading veil; it takes no clicks.
    Rectangle {
        objectName: "loadingVeil"
        anchors.fill: parent
        visible: page.vm !== null && page.vm.loading && !page.vm.failed && !page.vm.closedView && !page.barOnly
        color: "#26000000"
        BusyIndicator {
            anchors.centerIn: parent
            width: 64
            height: 64
            running: parent.visible
            palette.dark: QuelmTheme.videoAccent
        }
    }

    // Healing playback: said over the last picture.
    RecoveryNotice {
        objectName: "recoveryNotice"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.top: parent.verticalCenter
        anchors.topMargin: 48
        session: page.vm ? page.vm.session : null
    }

    // 3. The live controls.
    LiveControlsOverlay {
        objectName: "liveControls"
        anchors.fill: parent
        vm: page.vm
        visible: page.live && page.vm !== null && !page.vm.closedView && !page.vm.loading && !page.vm.failed
                 && (enabled || opacity > 0)
    }

    // 4. "Back": always for live channels; for movies and episodes while their bar is not drawn.
    PlayerRoundButton {
        objectName: "pageBack"
        anchors.left: parent.left
        anchors.top: parent.top
        anchors.margins: 16
        visible: page.vm !== null && !page.barOnly && (page.live || page.vm.loading || page.vm.failed)
        symbol: "arrow_back"
        tooltip: qsTr("Back")
        action: () => page.vm.back()
    }

    // The channel banner after a switch, and a channel number being typed.
    ChannelBanner {
        anchors.fill: parent
        channels: page.vm ? page.vm.channels : null
        guideNow: page.vm && page.vm.guide ? page.vm.guide.nowTitle : ""
        visible: page.vm !== null && !page.vm.closedView && !page.barOnly
    }

    // The end of a movie or episode: the last frame stays, with the way on. A seek back
    // (keys or the seek bar) plays again; the panel leaves the bar's rows free for it.
    Rectangle {
        id: endState
        objectName: "endState"
        anchors.centerIn: parent
        visible: page.vm !== null && page.vm.ended && !page.vm.failed && !page.vm.closedView
        width: Math.min(parent.width - 48, endColumn.implicitWidth + 56)
        height: endColumn.implicitHeight + 44
        radius: 22
        color: Qt.rgba(0, 0, 0, 0.72)
        border.width: 1
        border.color: Qt.rgba(1, 1, 1, 0.14)
        onVisibleChanged: {
            if (visible)
                (endNext.visible ? endNext : endReplay).forceActiveFocus()
            else
                page.reclaimFocus()
        }
        // Clicks on the panel are not the picture's.
        MouseArea { anchors.fill: parent }

        Column {
            id: endColumn
            anchors.centerIn: parent
            width: Math.min(implicitWidth, endState.parent.width - 104)
            spacing: 14
            PlainText {
                objectName: "endTitle"
                anchors.horizontalCenter: parent.horizontalCenter
                width: Math.min(implicitWidth, parent.width)
                horizontalAlignment: Text.AlignHCenter
                text: page.vm ? page.vm.title : ""
                color: "white"
                font.pixelSize: 19
                font.weight: Font.Black
                elide: Text.ElideRight
                maximumLineCount: 1
            }
            PlainText {
                objectName: "endUpNext"
                anchors.horizontalCenter: parent.horizontalCenter
                width: Math.min(implicitWidth, parent.width)
                horizontalAlignment: Text.AlignHCenter
                visible: page.vm !== null && page.vm.hasNextEpisode
                text: page.vm ? qsTr("Up next: %1").arg(page.vm.nextEpisodeTitle) : ""
                color: Qt.rgba(1, 1, 1, 0.75)
                font.pixelSize: 14
                elide: Text.ElideRight
                maximumLineCount: 1
            }
            Row {
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: 10
                PlayerTextButton {
                    id: endNext
                    objectName: "endNextEpisode"
                    visible: page.vm !== null && page.vm.hasNextEpisode
                    symbol: "skip_next"
                    label: qsTr("Next episode")
                    action: () => page.vm.playNextEpisode()
                    KeyNavigation.right: endReplay
                }
                PlayerTextButton {
                    id: endReplay
                    objectName: "endReplay"
                    symbol: "replay"
                    label: qsTr("Replay")
                    action: () => page.vm.replay()
                    KeyNavigation.left: endNext.visible ? endNext : null
                    KeyNavigation.right: endBack
                }
                PlayerTextButton {
                    id: endBack
                    objectName: "endBack"
                    symbol: "arrow_back"
                    label: "Back"
                    action: () => page.vm.back()
                    KeyNavigation.left: endReplay
                }
            }
        }
    }

    // 5. The centre message.
    Rectangle {
        objectName: "centreMessage"
        anchors.centerIn: parent
        visible: page.vm !== null && page.vm.overlayMessage !== "" && !page.barOnly
        width: message.implicitWidth + 48
        height: message.implicitHeight + 28
        radius: 18
        color: Qt.rgba(0, 0, 0, 0.65)
        PlainText {
            id: message
            objectName: "centreMessageText"
            anchors.centerIn: parent
            text: page.vm ? page.vm.overlayMessage : ""
            color: "white"
            font.pixelSize: 18
            font.weight: Font.ExtraBold
        }
    }

    AudioSubtitleSheet {
        vm: page.vm
        // After the popup has handed the focus back to the window.
        onClosed: Qt.callLater(page.forceActiveFocus)
    }

    ScheduleSheet {
        objectName: "scheduleSheet"
        vm: page.vm
        guide: page.vm ? page.vm.guide : null
        onClosed: Qt.callLater(page.forceActiveFocus)
    }
}
