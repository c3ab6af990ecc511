import QtQuick
import Tiravond.Shell
import Tiravond.Style

// The transient message bar: navy, white text, radius 14; the navigator times it.
Rectangle {
    id: bar
    radius: QuelmTheme.messageRadius
    color: QuelmTheme.navy
    height: label.implicitHeight + 28
    opacity: Navigator.messageVisible ? 1 : 0
    visible: opacity > 0
    Behavior on opacity { NumberAnimation { duration: QuelmTheme.themeAnimationMs } }

    PlainText {
        id: label
        objectName: "messageText"
        anchors.verticalCenter: parent.verticalCenter
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: 18
        anchors.rightMargin: 18
        text: Navigator.message
        color: "white"
        font.pixelSize: 14
        wrapMode: Text.WordWrap
    }
}
