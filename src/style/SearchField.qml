import QtQuick
import QtQuick.Controls.Basic

// A one-line search field with a magnifier; `edited` carries what the user typed.
Rectangle {
    id: root
    property alias hint: input.placeholderText
    property alias text: input.text
    property alias input: input
    signal edited(string text)

    implicitHeight: 44
    radius: 12
    color: "white"
    border.width: input.activeFocus ? 1.8 : 1
    border.color: input.activeFocus ? QuelmTheme.secondary : QuelmTheme.border

    MaterialIcon {
        id: magnifier
        anchors.left: parent.left
        anchors.leftMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        name: "search"
        size: 20
        color: input.activeFocus ? QuelmTheme.secondary : QuelmTheme.primary
    }

    TextField {
        id: input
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
