import QtQuick
import QtQuick.Controls.Basic

// A one-line search field with a magnifier; `edited` carries what the user typed. It has the
// look of every text field of the application: white, the field radius, a thin border that
// turns violet and a little wider while focused.
Rectangle {
    id: root
    property alias hint: input.placeholderText
    property alias text: input.text
    property alias input: input
    signal edited(string text)

    implicitHeight: 44
    radius: QuelmTheme.fieldRadius
    color: "white"
    border.width: input.activeFocus ? QuelmTheme.fieldFocusBorderWidth : 1
    border.color: input.activeFocus ? QuelmTheme.primary : QuelmTheme.border
    Behavior on border.color { ColorAnimation { duration: QuelmTheme.focusAnimationMs } }
    Behavior on border.width { NumberAnimation { duration: QuelmTheme.focusAnimationMs } }

    MaterialIcon {
        id: magnifier
        anchors.left: parent.left
        anchors.leftMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        name: "search"
        size: 20
        color: QuelmTheme.primary
    }

    TextField {
        id: input
        Accessible.role: Accessible.EditableText
        Accessible.name: root.hint
        anchors.left: magnifier.right
        anchors.leftMargin: 6
        anchors.right: parent.right
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        leftPadding: 0
        background: null
        font.pixelSize: 14
        color: QuelmTheme.text
        placeholderTextColor: QuelmTheme.grey
        selectionColor: QuelmTheme.primary
        activeFocusOnTab: true
        onTextEdited: root.edited(text)
    }

    TapHandler { onTapped: input.forceActiveFocus() }
}
