import QtQuick
import Tiravond.Browse
import Tiravond.Style

// A channel tile's guide line: the title on now, a thin line of how far it has run, and
// what is next. Takes no room without a guide for the channel.
Column {
    id: line
    property LiveGuide guide
    property int row: -1
    readonly property bool present: source.present
    // What a screen reader says of the line: on now, then next.
    readonly property string spokenText: [source.nowTitle, source.nextText].filter(t => t !== "").join(", ")
    visible: present
    height: present ? implicitHeight : 0
    spacing: 3

    CardGuideLine {
        id: source
        guide: line.guide
        row: line.row
    }

    PlainText {
        objectName: "guideNow"
        width: parent.width
        visible: text !== ""
        text: source.nowTitle
        horizontalAlignment: Text.AlignHCenter
        elide: Text.ElideRight
        maximumLineCount: 1
        color: QuelmTheme.text
        font.pixelSize: 12
        font.weight: Font.DemiBold
    }
    Rectangle {
        objectName: "guideProgress"
        visible: source.nowTitle !== ""
        width: parent.width
        height: 3
        radius: 1.5
        color: Qt.rgba(0, 0, 0, 0.12)
        Rectangle {
            objectName: "guideProgressFill"
            width: parent.width * Math.max(0, Math.min(1, source.progress))
            height: parent.height
            radius: 1.5
            color: QuelmTheme.secondary
        }
    }
    PlainText {
        objectName: "guideNext"
        width: parent.width
        visible: text !== ""
        text: source.nextText
        horizontalAlignment: Text.AlignHCenter
        elide: Text.ElideRight
        maximumLineCount: 1
        color: QuelmTheme.grey
        font.pixelSize: 11
    }
}
