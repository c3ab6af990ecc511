import QtQuick
import Tiravond.Shell

// The brand's primary button: the five-colour gradient, a magenta ring while focused.
// Without an action it is disabled and ignores keys and pointer presses.
//     QuelmGradientButton { action: () => vm.login(); PlainText { text: "LOGIN" } }
RemoteActivatable {
    id: root
    // The label said by screen readers (the label itself is any content).
    property string accessibleName
    Accessible.role: Accessible.Button
    Accessible.name: accessibleName
    Accessible.onPressAction: root.activate()
    default property alias child: holder.data

    enabled: hasAction
    activeFocusOnTab: true
    implicitHeight: 52
    implicitWidth: Math.max(160, holder.childrenRect.width + 48)

    Rectangle {
        id: face
        anchors.fill: parent
        radius: QuelmTheme.fieldRadius
        border.width: root.activeFocus ? 3 : 0
        border.color: QuelmTheme.secondary
        opacity: root.enabled ? 1 : 0.6
        gradient: Gradient {
            orientation: Gradient.Horizontal
            GradientStop { position: 0.0; color: QuelmTheme.gradient[0] }
            GradientStop { position: 0.25; color: QuelmTheme.gradient[1] }
            GradientStop { position: 0.5; color: QuelmTheme.gradient[2] }
            GradientStop { position: 0.75; color: QuelmTheme.gradient[3] }
            GradientStop { position: 1.0; color: QuelmTheme.gradient[4] }
        }
        Behavior on border.width { NumberAnimation { duration: QuelmTheme.focusAnimationMs } }

        QuelmGlow {
            anchors.fill: parent
            z: -1
            focused: root.activeFocus
            cornerRadius: QuelmTheme.fieldRadius
            blur: 16
            color: QuelmTheme.softShadow
            focusedBlur: 24
            focusedColor: QuelmTheme.buttonGlow
            focusedSpread: 0
        }
    }

    Item {
        id: holder
        anchors.centerIn: parent
        width: childrenRect.width
        height: childrenRect.height
    }

    MouseArea {
        anchors.fill: parent
        enabled: root.enabled
        cursorShape: Qt.PointingHandCursor
        onClicked: {
            root.forceActiveFocus()
            root.activate()
        }
    }
}
