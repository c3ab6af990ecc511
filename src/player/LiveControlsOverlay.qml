import QtQuick
import QtQuick.Controls.Basic
import Tiravond.Shell
import Tiravond.Player
import Tiravond.Style

// The live channel's controls: shade, name, favourite and screen size at the top, the large
// play/pause in the middle, and the panel with the live marker, volume, audio and subtitles
// and screen size at the bottom. Fades with the page's controlsVisible; takes no clicks
// while hidden.
Item {
    id: overlay
    property DesktopPlayerPage vm

    // The pointer on one of the controls, or one held down: they stay up, since hiding turns
    // them off and would drop a click between press and release.
    readonly property bool controlInUse: favorite.engaged || topAspect.engaged || centrePlayPause.engaged
                                         || panelPlayPause.engaged || mute.engaged || volume.engaged
                                         || tracks.engaged || screenSize.engaged || schedule.engaged
                                         || catchUpBar.engaged || fullScreen.engaged || timeShiftBar.engaged
    readonly property PlayerGuide guide: vm ? vm.guide : null
    readonly property bool catchUp: guide !== null && guide.catchUp
    readonly property TimeShift timeShift: vm ? vm.timeShift : null
    onControlInUseChanged: if (overlay.vm) overlay.vm.setControlInUse(overlay.controlInUse)

    opacity: vm && vm.controlsVisible ? 1 : 0
    // Shown at once (the focus may move in), faded out before it goes.
    visible: enabled || opacity > 0
    enabled: vm !== null && vm.controlsVisible
    Behavior on opacity { NumberAnimation { duration: 220 } }

    Rectangle {
        anchors.fill: parent
        gradient: Gradient {
            GradientStop { position: 0.0; color: Qt.rgba(0, 0, 0, 0.58) }
            GradientStop { position: 0.5; color: "transparent" }
            GradientStop { position: 1.0; color: Qt.rgba(0, 0, 0, 0.68) }
        }
    }

    PlainText {
        objectName: "liveTitle"
        anchors.top: parent.top
        anchors.topMargin: 26
        anchors.horizontalCenter: parent.horizontalCenter
        width: parent.width - 2 * (topButtons.width + 40)
        horizontalAlignment: Text.AlignHCenter
        text: overlay.vm ? overlay.vm.title : ""
        color: "white"
        font.pixelSize: 19
        font.weight: Font.Black
        elide: Text.ElideRight
        maximumLineCount: 1
    }

    Row {
        id: topButtons
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.margins: 16
        spacing: 10
        PlayerFavoriteButton { id: favorite; objectName: "liveFavorite"; vm: overlay.vm }
        PlayerRoundButton {
            id: topAspect
            objectName: "liveTopScreenSize"
            symbol: "aspect_ratio"
            tooltip: qsTr("Screen size")
            action: () => overlay.vm.cycleAspect()
        }
        PlayerRoundButton {
            id: fullScreen
            objectName: "liveFullScreen"
            readonly property bool on: overlay.vm !== null && overlay.vm.controlBar.fullScreen
            symbol: on ? "fullscreen_exit" : "fullscreen"
            tooltip: on ? qsTr("Exit full screen") : qsTr("Full screen")
            action: () => overlay.vm.toggleFullScreen()
        }
    }

    PlayerRoundButton {
        id: centrePlayPause
        objectName: "livePlayPause"
        anchors.centerIn: parent
        diameter: 84
        symbol: overlay.vm && overlay.vm.playing ? "pause" : "play_arrow"
        tooltip: overlay.vm && overlay.vm.playing ? qsTr("Pause") : qsTr("Play")
        action: () => overlay.vm.setPlayback(!overlay.vm.playing)
    }

    Rectangle {
        id: panel
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 18
        height: rows.implicitHeight + 24
        radius: 22
        color: Qt.rgba(0, 0, 0, 0.56)
        border.width: 1
        border.color: Qt.rgba(1, 1, 1, 0.14)

        // Clicks on the panel itself belong to no control and do not toggle the controls.
        MouseArea { anchors.fill: parent }

        Column {
            id: rows
            anchors.fill: parent
            anchors.margins: 12
            spacing: 8

            // Pause and rewind: the buffer, the position in it and LIVE.
            TimeShiftBar {
                id: timeShiftBar
                objectName: "timeShiftBar"
                width: parent.width
                visible: overlay.timeShift !== null && overlay.timeShift.available && !overlay.catchUp
                timeShift: overlay.timeShift
            }

            Row {
                width: parent.width
                spacing: 12
                PlayerRoundButton {
                    id: panelPlayPause
                    objectName: "livePanelPlayPause"
                    diameter: 40
                    symbol: overlay.vm && overlay.vm.playing ? "pause" : "play_arrow"
                    tooltip: overlay.vm && overlay.vm.playing ? qsTr("Pause") : qsTr("Play")
                    action: () => overlay.vm.setPlayback(!overlay.vm.playing)
                }
                // Catch-up: its seek bar over the programme and "LIVE" to return.
                CatchUpBar {
                    id: catchUpBar
                    objectName: "catchUpBar"
                    visible: overlay.catchUp
                    width: parent.width - panelPlayPause.width - 12
                    guide: overlay.guide
                }
                // The live marker in place of a seek bar, with what is on now and next.
                Row {
                    visible: !overlay.catchUp
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 10
                    Rectangle {
                        width: liveLabel.implicitWidth + 18
                        height: 22
                        radius: 11
                        color: QuelmTheme.liveBadge
                        PlainText {
                            id: liveLabel
                            anchors.centerIn: parent
                            text: qsTr("LIVE")
                            color: "white"
                            font.pixelSize: 12
                            font.weight: Font.Black
                        }
                    }
                    GuideNowNext {
                        objectName: "liveNowNext"
                        anchors.verticalCenter: parent.verticalCenter
                        width: panel.width - 24 - panelPlayPause.width - 12 - liveLabel.implicitWidth - 28
                        guide: overlay.guide
                    }
                }
            }

            Item {
                width: parent.width
                height: 40

                Row {
                    anchors.left: parent.left
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 10
                    PlayerRoundButton {
                        id: mute
                        objectName: "liveMute"
                        diameter: 40
                        symbol: overlay.vm && overlay.vm.muted ? "volume_off" : "volume_up"
                        tooltip: overlay.vm && overlay.vm.muted ? qsTr("Unmute") : qsTr("Mute")
                        action: () => overlay.vm.toggleMute()
                    }
                    PlayerVolumeSlider {
                        id: volume
                        objectName: "liveVolume"
                        anchors.verticalCenter: parent.verticalCenter
                        width: 150
                        value: overlay.vm ? overlay.vm.volume : 0
                        trackColor: Qt.rgba(1, 1, 1, 0.24)
                        onMoved: overlay.vm.changeVolume(value)
                    }
                }

                Row {
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 8
                    PlayerTextButton {
                        id: schedule
                        objectName: "liveSchedule"
                        visible: overlay.guide !== null && overlay.guide.available
                        symbol: "list"
                        label: qsTr("Schedule (G)")
                        action: () => overlay.guide.openSchedule()
                    }
                    PlayerTextButton {
                        id: tracks
                        objectName: "liveAudioSubtitles"
                        symbol: "subtitles"
                        label: qsTr("Audio & Subtitles")
                        action: () => overlay.vm.showAudioSubtitleOptions()
                    }
                    PlayerTextButton {
                        id: screenSize
                        objectName: "liveScreenSize"
                        symbol: "aspect_ratio"
                        label: overlay.vm ? overlay.vm.aspectLabel : ""
                        action: () => overlay.vm.cycleAspect()
                    }
                }
            }
        }
    }
}
