import QtQuick
import Tiravond.Shell
import Tiravond.Style

// One entry of a section page's category list: the name, its count, and the highlight while
// it is the page's category or has the focus.
RemoteActivatable {
    id: row
    property string name
    property int count: 0
    property bool selected: false
    property var selectAction

    readonly property bool highlighted: selected || activeFocus

    implicitHeight: 45
    action: selectAction

    Rectangle {
        id: face
        anchors.fill: parent
        radius: 12
        color: row.highlighted ? "white" : "transparent"
        border.width: row.highlighted ? 2.2 : 1
        border.color: row.highlighted ? QuelmTheme.secondary : "transparent"
        Behavior on color { ColorAnimation { duration: 180 } }
        Behavior on border.width { NumberAnimation { duration: 180 } }
        QuelmGlow { anchors.fill: parent; z: -1; visible: row.highlighted; focused: true }
    }

    PlainText {
        objectName: "categoryName"
        anchors.left: parent.left
        anchors.leftMargin: 14
        anchors.right: countText.left
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        text: row.name
        elide: Text.ElideRight
        maximumLineCount: 1
        color: QuelmTheme.text
        font.pointSize: 13.5 * 0.75 // 13.5 px
        font.weight: row.selected ? Font.ExtraBold : Font.DemiBold
    }

    PlainText {
        id: countText
        objectName: "categoryCount"
        anchors.right: parent.right
        anchors.rightMargin: 14
        anchors.verticalCenter: parent.verticalCenter
        width: Math.min(implicitWidth, 56)
        height: parent.height
        verticalAlignment: Text.AlignVCenter
        horizontalAlignment: Text.AlignRight
        // Thousands separated, as the header's count.
        text: Number(row.count).toLocaleString(Qt.locale("en_US"), 'f', 0)
        maximumLineCount: 1
        // A long count shrinks to fit instead of being cut or running onto the name: the
        // shrinking works in pixels, so the size is set in pixels too.
        fontSizeMode: Text.Fit
        minimumPixelSize: 7
        color: QuelmTheme.text
        font.pixelSize: 14
        font.weight: row.selected ? Font.ExtraBold : Font.DemiBold
    }

    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: {
            row.forceActiveFocus()
            row.activate()
        }
    }
}
