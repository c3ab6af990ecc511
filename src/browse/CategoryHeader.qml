import QtQuick
import Tiravond.Style

// The line above the item grid: the category on the left, the count line on the right.
Item {
    id: header
    property string title
    property string summary

    implicitHeight: Math.max(titleText.implicitHeight, summaryText.implicitHeight)

    PlainText {
        id: titleText
        objectName: "headerTitle"
        anchors.left: parent.left
        anchors.right: summaryText.left
        anchors.rightMargin: 12
        text: header.title
        elide: Text.ElideRight
        maximumLineCount: 1
        color: QuelmTheme.navy
        font.pixelSize: 20
        font.bold: true
    }

    PlainText {
        id: summaryText
        objectName: "headerSummary"
        anchors.right: parent.right
        width: Math.min(implicitWidth, header.width / 2)
        horizontalAlignment: Text.AlignRight
        text: header.summary
        elide: Text.ElideRight
        maximumLineCount: 1
        color: QuelmTheme.navy
        font.pixelSize: 20
        font.bold: true
    }
}
