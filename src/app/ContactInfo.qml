import QtQuick
import Tiravond.Shell
import Tiravond.App
import Tiravond.Style

// The ordering and website line: two entries side by side, centred; stacked when narrow.
Item {
    id: root
    property bool compact: false

    readonly property real textSize: compact ? 11.6 : 13.2
    readonly property real gap: compact ? 10 : 14
    readonly property bool oneRow: width >= order.implicitWidth + gap + site.implicitWidth

    implicitWidth: order.implicitWidth + gap + site.implicitWidth
    implicitHeight: oneRow ? Math.max(order.implicitHeight, site.implicitHeight)
                           : order.implicitHeight + 4 + site.implicitHeight

    component Entry: Row {
        property string icon
        property color iconColor
        property string label
        spacing: 6
        MaterialIcon { name: parent.icon; size: 16; color: parent.iconColor; anchors.verticalCenter: parent.verticalCenter }
        PlainText {
            text: parent.label
            color: QuelmTheme.grey
            font.pixelSize: root.textSize
            font.weight: Font.DemiBold
            anchors.verticalCenter: parent.verticalCenter
        }
    }

    Entry {
        id: order
        icon: "chat"
        iconColor: QuelmTheme.primary
        label: qsTr("For order WhatsApp: %1").arg(Language.rightToLeft ? "\u202a" + AppInfo.orderPhone + "\u202c" : AppInfo.orderPhone)
        x: root.oneRow ? (root.width - root.implicitWidth) / 2 : (root.width - implicitWidth) / 2
        y: 0
    }
    Entry {
        id: site
        icon: "public"
        iconColor: QuelmTheme.globe
        label: AppInfo.website
        x: root.oneRow ? order.x + order.implicitWidth + root.gap : (root.width - implicitWidth) / 2
        y: root.oneRow ? 0 : order.implicitHeight + 4
    }
}
