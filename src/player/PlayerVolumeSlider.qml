import QtQuick
import QtQuick.Controls.Basic
import Tiravond.Style

// A slider from 0 to 100 in the player's colours: the set part blue, a white knob.
Slider {
    id: slider
    property color trackColor: Qt.rgba(1, 1, 1, 0.24)
    // Under the pointer or held down: the controls around it stay up meanwhile.
    readonly property bool engaged: hovered || pressed

    from: 0
    to: 100
    focusPolicy: Qt.NoFocus
    implicitHeight: 28

    background: Rectangle {
        x: slider.leftPadding
        y: slider.topPadding + slider.availableHeight / 2 - height / 2
        width: slider.availableWidth
        height: 4
        radius: 2
        color: slider.trackColor

        Rectangle {
            width: slider.visualPosition * parent.width
            height: parent.height
            radius: 2
            color: QuelmTheme.videoProgress
        }
    }

    handle: Rectangle {
        x: slider.leftPadding + slider.visualPosition * (slider.availableWidth - width)
        y: slider.topPadding + slider.availableHeight / 2 - height / 2
        width: 14
        height: 14
        radius: 7
        color: "white"
        visible: slider.availableWidth > 0
    }
}
