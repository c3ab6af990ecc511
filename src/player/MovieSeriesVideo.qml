import QtQuick
import QtQuick.Controls.Basic
import Tiravond.Shell
import Tiravond.Player
import Tiravond.Style

// The picture of a movie or episode carrying its control bar: the top row with the page's
// buttons, the seek bar and the bottom row with play/pause, volume, position and full
// screen. The bar shows while the mouse moves over the picture and hides by itself; what a
// click, wheel or drag does is decided by the bar's view-model.
Item {
    id: root
    property DesktopPlayerPage vm
    // The page, which holds the focus while it is on the picture.
    property Item pageItem
    readonly property MovieControlBar bar: vm ? vm.controlBar : null
    readonly property QtObject engine: vm ? vm.engine : null

    // The pointer on one of the bar's controls, or one held down: the bar stays up, since
    // hiding turns its controls off and would drop a click between press and release.
    readonly property bool controlInUse: back.engaged || favorite.engaged || download.engaged
                                         || tracks.engaged || aspect.engaged || seekBar.engaged
                                         || playPause.engaged || volumeHover.containsMouse
                                         || volumeButton.engaged || volumeSlider.engaged
                                         || fullScreen.engaged
    onControlInUseChanged: if (root.bar) root.bar.setControlInUse(root.controlInUse)

    // The keyboard on the bar counts as use, as the pointer moving over it does: each move of
    // the focus between its controls and each activation keeps it up for another while, so
    // a remote user is not left with the focus on a control that hides.
    function keyUse() {
        if (root.bar && root.bar.shown)
            root.bar.pointerMoved()
    }
    Connections {
        target: root.Window.window
        function onActiveFocusItemChanged() {
            const item = root.Window.activeFocusItem
            for (let i = item; i; i = i.parent) {
                if (i === controls) {
                    root.keyUse()
                    return
                }
            }
        }
    }
    Component.onCompleted: {
        for (const control of [back, favorite, download, tracks, aspect, playPause, volumeButton, fullScreen])
            control.activated.connect(root.keyUse)
    }

    // The keyboard's way over the bar: the top row, the picture, the bottom row, from the top.
    // Left and Right move along a row, Up and Down between the three; both stop at the ends.
    readonly property var buttonRows: [[back, favorite, download, tracks, aspect], [playPause, volumeButton, fullScreen]]
    function rowOf(item) {
        for (let r = 0; r < root.buttonRows.length; ++r) {
            if (root.buttonRows[r].indexOf(item) >= 0)
                return r
        }
        return -1
    }
    function focusOnButtons() {
        return root.rowOf(root.Window.activeFocusItem) >= 0
    }
    function focusAlong(step) {
        const item = root.Window.activeFocusItem
        const row = root.rowOf(item)
        if (row < 0)
            return
        const buttons = root.buttonRows[row].filter(b => b.visible)
        const next = buttons[buttons.indexOf(item) + step]
        if (next)
            next.forceActiveFocus()
    }
    function focusAcross(step) {
        const row = root.rowOf(root.Window.activeFocusItem)
        // 0: top row, 1: the picture, 2: bottom row.
        const level = row < 0 ? 1 : row === 0 ? 0 : 2
        const target = level + step
        if (target === 1 && root.pageItem)
            root.pageItem.forceActiveFocus()
        else if (target === 0 || target === 2)
            root.buttonRows[target === 0 ? 0 : 1][0].forceActiveFocus()
    }

    component BarButton: RemoteActivatable {
        id: button
        Accessible.role: Accessible.Button
        Accessible.name: tooltip
        Accessible.onPressAction: button.activate()
        property string symbol
        property string tooltip
        readonly property bool engaged: buttonMouse.containsMouse || buttonMouse.pressed
        width: 44
        height: 44
        activeFocusOnTab: true
        Rectangle {
            anchors.fill: parent
            radius: width / 2
            color: buttonMouse.containsMouse ? Qt.rgba(1, 1, 1, 0.14) : "transparent"
            border.width: button.activeFocus ? 2.5 : 0
            border.color: QuelmTheme.videoAccent
        }
        MaterialIcon { anchors.centerIn: parent; name: button.symbol; size: 28; color: "white" }
        MouseArea {
            id: buttonMouse
            anchors.fill: parent
            hoverEnabled: true
            cursorShape: Qt.PointingHandCursor
            onClicked: button.activate()
        }
        ToolTip.visible: button.tooltip !== "" && (buttonMouse.containsMouse || button.activeFocus)
        ToolTip.text: button.tooltip
        ToolTip.delay: 500
    }

    PlayerPicture {
        anchors.fill: parent
        engine: root.engine
        aspectMode: root.vm ? root.vm.aspectMode : 0
        // Drawn above the bar's shade instead, at full contrast.
        drawsSubtitles: false
    }

    // Clicks play or pause (two quick ones switch full screen); wheel and vertical drag set
    // the volume; a press that moves is a drag, not a click. Entering, moving over and
    // leaving the picture show and hide the bar. The bar lies inside this area so that the
    // mouse over one of its buttons still counts as over the picture.
    MouseArea {
        id: pictureArea
        objectName: "pictureArea"
        anchors.fill: parent
        hoverEnabled: true
        property real pressY
        property real lastY
        property bool dragged
        property real wheelRest

        onEntered: root.bar.pointerMoved()
        onExited: root.bar.pointerLeft()
        onPressed: mouse => {
            pressY = mouse.y
            lastY = mouse.y
            dragged = false
        }
        onPositionChanged: mouse => {
            root.vm.pointerActivity()
            root.bar.pointerMoved()
            if (!pressed || (!dragged && Math.abs(mouse.y - pressY) < Qt.styleHints.startDragDistance))
                return
            dragged = true
            const dy = mouse.y - lastY
            lastY = mouse.y
            if (dy !== 0)
                root.bar.dragMoved(dy)
        }
        onReleased: mouse => {
            if (!dragged && containsMouse)
                root.bar.pictureClicked(mouse.y, height)
        }
        onWheel: wheel => {
            wheelRest += wheel.angleDelta.y
            const steps = Math.trunc(wheelRest / 120)
            wheelRest -= steps * 120
            if (steps !== 0)
                root.bar.wheel(steps)
        }

        BusyIndicator {
            anchors.centerIn: parent
            width: 64
            height: 64
            palette.dark: "white"
            running: opacity > 0
            opacity: root.engine && root.engine.playing && root.engine.buffering ? 1 : 0
            visible: opacity > 0
            Behavior on opacity { NumberAnimation { duration: 220 } }
        }

        // The shades behind the rows fade with them; the subtitles lie above the shades.
        Item {
            objectName: "movieBarShade"
            anchors.fill: parent
            opacity: controls.opacity
            visible: opacity > 0
            Rectangle {
                width: parent.width
                height: parent.height / 5
                gradient: Gradient {
                    GradientStop { position: 0.0; color: Qt.rgba(0, 0, 0, 0.62) }
                    GradientStop { position: 1.0; color: "transparent" }
                }
            }
            Rectangle {
                anchors.bottom: parent.bottom
                width: parent.width
                height: parent.height / 2
                gradient: Gradient {
                    GradientStop { position: 0.0; color: "transparent" }
                    GradientStop { position: 1.0; color: Qt.rgba(0, 0, 0, 0.72) }
                }
            }
        }

        PlayerSubtitle {
            engine: root.engine
            lift: root.bar ? root.bar.subtitleLift : 0
            sizePercent: root.vm ? root.vm.subtitleSize : 100
            boxed: root.vm ? root.vm.subtitleBackground : true
        }

        // The level a volume change set, where no centre message shows (full screen).
        Rectangle {
            objectName: "barVolumeLevel"
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.top: parent.top
            anchors.topMargin: 84
            visible: root.bar !== null && root.bar.levelShown
            width: levelText.implicitWidth + 40
            height: levelText.implicitHeight + 20
            radius: height / 2
            color: Qt.rgba(0, 0, 0, 0.65)
            PlainText {
                id: levelText
                objectName: "barVolumeLevelText"
                anchors.centerIn: parent
                text: root.bar ? root.bar.levelText : ""
                color: "white"
                font.pixelSize: 18
                font.weight: Font.ExtraBold
            }
        }

        Item {
            id: controls
            objectName: "movieControlBar"
            anchors.fill: parent
            opacity: root.bar && root.bar.shown ? 1 : 0
            visible: enabled || opacity > 0
            enabled: root.bar !== null && root.bar.shown
            Behavior on opacity { NumberAnimation { duration: 220 } }

            Item {
                id: topRow
                anchors.top: parent.top
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.margins: 12
                height: 56

                PlayerRoundButton {
                    id: back
                    objectName: "barBack"
                    anchors.left: parent.left
                    anchors.verticalCenter: parent.verticalCenter
                    diameter: 46
                    symbol: "arrow_back"
                    tooltip: qsTr("Back")
                    action: () => root.bar.back()
                }
                PlainText {
                    anchors.left: back.right
                    anchors.right: topButtons.left
                    anchors.margins: 16
                    anchors.verticalCenter: parent.verticalCenter
                    horizontalAlignment: Text.AlignHCenter
                    text: root.vm ? root.vm.title : ""
                    color: "white"
                    font.pixelSize: 19
                    font.weight: Font.Black
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
                Row {
                    id: topButtons
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 10
                    PlayerFavoriteButton { id: favorite; objectName: "barFavorite"; vm: root.vm; diameter: 46 }
                    PlayerRoundButton {
                        id: download
                        objectName: "barDownload"
                        diameter: 46
                        symbol: root.vm && root.vm.downloadStarting ? "downloading" : "file_download"
                        tooltip: qsTr("Download")
                        action: () => { if (!root.vm.downloadStarting) root.vm.download() }
                    }
                    PlayerRoundButton {
                        id: tracks
                        objectName: "barAudioSubtitles"
                        diameter: 46
                        symbol: "subtitles"
                        tooltip: qsTr("Audio & Subtitles")
                        action: () => root.vm.showAudioSubtitleOptions()
                    }
                    PlayerRoundButton {
                        id: aspect
                        objectName: "barScreenSize"
                        diameter: 46
                        symbol: "aspect_ratio"
                        tooltip: qsTr("Screen size")
                        action: () => root.vm.cycleAspect()
                    }
                }
            }

            PlayerSeekBar {
                id: seekBar
                objectName: "seekBar"
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: bottomRow.top
                anchors.leftMargin: 16
                anchors.rightMargin: 16
                bar: root.bar
                engine: root.engine
            }

            Item {
                id: bottomRow
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                anchors.leftMargin: 10
                anchors.rightMargin: 10
                height: 56

                Row {
                    anchors.left: parent.left
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 6

                    BarButton {
                        id: playPause
                        objectName: "barPlayPause"
                        symbol: root.engine && root.engine.playing ? "pause" : "play_arrow"
                        tooltip: root.engine && root.engine.playing ? qsTr("Pause") : qsTr("Play")
                        action: () => root.bar.togglePlayPause()
                    }

                    // The slider opens beside the volume button while the mouse is over either.
                    MouseArea {
                        id: volumeHover
                        anchors.verticalCenter: parent.verticalCenter
                        width: volume.width
                        height: volume.height
                        hoverEnabled: true
                        acceptedButtons: Qt.NoButton
                        Row {
                            id: volume
                            spacing: 4
                            BarButton {
                                id: volumeButton
                                objectName: "barVolume"
                                symbol: root.bar ? root.bar.volumeIcon : "volume_up"
                                tooltip: qsTr("Volume")
                                action: () => root.bar.volumeButtonClicked()
                            }
                            PlayerVolumeSlider {
                                id: volumeSlider
                                anchors.verticalCenter: parent.verticalCenter
                                width: volumeHover.containsMouse ? 52 : 0
                                visible: width > 0
                                padding: 0
                                value: root.bar ? root.bar.volume : 0
                                onMoved: root.bar.setVolumeFromSlider(value)
                                Behavior on width { NumberAnimation { duration: 150 } }
                            }
                        }
                    }

                    PlainText {
                        objectName: "positionText"
                        anchors.verticalCenter: parent.verticalCenter
                        leftPadding: 8
                        text: root.bar ? root.bar.positionText : ""
                        color: "white"
                        font.pixelSize: 12
                    }
                }

                BarButton {
                    id: fullScreen
                    objectName: "barFullScreen"
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    symbol: root.bar && root.bar.fullScreen ? "fullscreen_exit" : "fullscreen"
                    tooltip: root.bar && root.bar.fullScreen ? qsTr("Exit full screen") : qsTr("Full screen")
                    action: () => root.bar.toggleFullScreen()
                }
            }
        }
    }
}
