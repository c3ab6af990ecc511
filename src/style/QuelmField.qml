import QtQuick
import QtQuick.Controls.Basic

// A sign-in text field: white, radius 18; magenta ring, label and icon while focused.
Rectangle {
    id: root
    property alias label: labelText.text
    property string icon
    property alias text: input.text
    property alias echoMode: input.echoMode
    property alias input: input
    default property alias trailing: trailingHolder.data

    readonly property bool focused: input.activeFocus

    implicitHeight: 64
    radius: 18
    color: "white"
    border.width: focused ? 1.8 : 1
    border.color: focused ? QuelmTheme.secondary : QuelmTheme.border
    Behavior on border.color { ColorAnimation { duration: QuelmTheme.focusAnimationMs } }
    Behavior on border.width { NumberAnimation { duration: QuelmTheme.focusAnimationMs } }

    MaterialIcon {
        id: fieldIcon
        name: root.icon
        size: 22
        color: root.focused ? QuelmTheme.secondary : QuelmTheme.primary
        anchors.left: parent.left
        anchors.leftMargin: 16
        anchors.verticalCenter: parent.verticalCenter
        Behavior on color { ColorAnimation { duration: QuelmTheme.focusAnimationMs } }
    }

    PlainText {
        id: labelText
        anchors.left: fieldIcon.right
        anchors.leftMargin: 12
        anchors.top: parent.top
        anchors.topMargin: 9
        font.pixelSize: 12
        font.weight: root.focused ? Font.ExtraBold : Font.DemiBold
        color: root.focused ? QuelmTheme.secondary : QuelmTheme.text
        Behavior on color { ColorAnimation { duration: QuelmTheme.focusAnimationMs } }
    }

    TextField {
        id: input
        Accessible.role: Accessible.EditableText
        Accessible.name: root.label
        anchors.left: labelText.left
        anchors.right: trailingHolder.left
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 4
        leftPadding: 0
        rightPadding: 4
        topPadding: 4
        bottomPadding: 6
        font.pixelSize: 16
        color: QuelmTheme.text
        selectionColor: QuelmTheme.primary
        passwordCharacter: "\u2022"
        background: null
    }

    Item {
        id: trailingHolder
        anchors.right: parent.right
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        width: childrenRect.width
        height: childrenRect.height
    }

    TapHandler { onTapped: input.forceActiveFocus() }
}
