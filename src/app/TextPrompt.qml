import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Tiravond.Shell
import Tiravond.Style

// The navigator's one-line text prompt: Enter or OK answers, Escape, Back or a click outside
// cancels.
Popup {
    id: prompt
    objectName: "textPrompt"
    modal: true
    dim: true
    focus: true
    anchors.centerIn: parent
    width: Math.min(parent ? parent.width - 48 : 560, 560)
    padding: 24
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

    background: SheetBackground {}

    Connections {
        target: Navigator
        function onPromptChanged() {
            if (Navigator.promptOpen) {
                field.text = Navigator.promptText
                prompt.open()
            } else {
                prompt.close()
            }
        }
    }
    onOpened: field.input.forceActiveFocus()
    onClosed: {
        field.text = ""
        if (Navigator.promptOpen)
            Navigator.cancelPrompt()
    }

    function answer() { Navigator.answerPrompt(field.text) }

    ColumnLayout {
        anchors.left: parent.left
        anchors.right: parent.right
        spacing: 16

        PlainText {
            Layout.fillWidth: true
            text: Navigator.promptTitle
            color: QuelmTheme.navy
            font.pixelSize: 20
            font.weight: Font.ExtraBold
            wrapMode: Text.WordWrap
        }
        QuelmField {
            id: field
            objectName: "promptField"
            Layout.fillWidth: true
            icon: "edit"
            echoMode: Navigator.promptSecret ? TextInput.Password : TextInput.Normal
            input.onAccepted: prompt.answer()
            input.Keys.onEscapePressed: Navigator.cancelPrompt()
            input.Keys.onBackPressed: Navigator.cancelPrompt()
            KeyNavigation.down: okButton
        }
        RowLayout {
            Layout.alignment: Qt.AlignRight
            spacing: 12
            QuelmGradientButton {
                id: okButton
                objectName: "promptOk"
                action: () => prompt.answer()
                Keys.onEscapePressed: Navigator.cancelPrompt()
                KeyNavigation.up: field.input
                PlainText { text: qsTr("OK"); color: "white"; font.pixelSize: 16; font.weight: Font.ExtraBold }
            }
        }
    }
}
