import QtQuick
import QtQuick.Controls.Basic
import Tiravond.Shell
import Tiravond.Style

// One section card. The whole card opens the section; the corner button refreshes it.
RemoteActivatable {
    id: card
    Accessible.role: Accessible.Button
    Accessible.name: card.title
    //: A home card's state for screen readers while its section downloads; %1 is the percentage.
    Accessible.description: card.refreshing ? qsTr("refreshing %1 %").arg(Qt.locale().toString(card.progress)) : (card.locked ? qsTr("Tap to load") : "")
    Accessible.onPressAction: card.activate()
    property string title
    property string icon
    property color accent
    property bool refreshing: false
    property int progress: 0
    property bool locked: true
    property var openAction
    property var refreshAction

    action: openAction
    activeFocusOnTab: true
    scale: activeFocus ? 1.035 : 1
    z: activeFocus ? 1 : 0
    Behavior on scale { NumberAnimation { duration: QuelmTheme.focusAnimationMs } }

    Rectangle {
        id: face
        anchors.fill: parent
        radius: QuelmTheme.cardRadius
        border.width: card.activeFocus ? 3 : 0
        border.color: "#FFFFFF"
        gradient: Gradient {
            orientation: Gradient.Horizontal
            GradientStop { position: 0.0; color: card.locked ? QuelmTheme.navy : card.accent }
            GradientStop { position: 1.0; color: card.locked ? QuelmTheme.lockedCard : QuelmTheme.primary }
        }
        QuelmGlow { anchors.fill: parent; z: -1; focused: card.activeFocus }
    }

    Column {
        anchors.centerIn: parent
        spacing: 6
        MaterialIcon {
            anchors.horizontalCenter: parent.horizontalCenter
            name: card.icon
            size: 42
            color: "white"
        }
        PlainText {
            anchors.horizontalCenter: parent.horizontalCenter
            text: card.title
            color: "white"
            font.pixelSize: 20
            font.bold: true
        }
        PlainText {
            anchors.horizontalCenter: parent.horizontalCenter
            visible: card.locked && !card.refreshing
            text: qsTr("Tap to load")
            color: "#E6FFFFFF"
            font.pixelSize: 12
        }
    }

    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: {
            card.forceActiveFocus()
            card.activate()
        }
    }

    // Bottom-right corner: progress while refreshing, otherwise the refresh button.
    Column {
        visible: card.refreshing
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 12
        spacing: 2
        BusyIndicator {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 26
            height: 26
            running: card.refreshing
        }
        PlainText {
            objectName: "progressText"
            anchors.horizontalCenter: parent.horizontalCenter
            text: card.progress + "%"
            color: "white"
            font.pixelSize: 12
            font.bold: true
        }
    }

    RemoteActivatable {
        id: refreshButton
        Accessible.role: Accessible.Button
        Accessible.name: qsTr("Refresh %1").arg(card.title)
        Accessible.onPressAction: refreshButton.activate()
        objectName: "refreshButton"
        visible: !card.refreshing
        width: 40
        height: 40
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 8
        activeFocusOnTab: true
        // The button gives way to the progress while the refresh runs: the card keeps the focus.
        action: card.refreshAction ? () => {
            card.forceActiveFocus()
            card.refreshAction()
        } : undefined
        ToolTip.visible: refreshHover.hovered || activeFocus
        //: The tooltip of a home card's refresh button; %1 is the section, such as LIVE TV.
        ToolTip.text: qsTr("Refresh %1").arg(card.title)

        Rectangle {
            anchors.fill: parent
            radius: 20
            color: refreshButton.activeFocus ? "#40FFFFFF" : "#1FFFFFFF"
            border.width: refreshButton.activeFocus ? 2 : 0
            border.color: "white"
        }
        MaterialIcon { anchors.centerIn: parent; name: "refresh"; color: "white"; size: 22 }
        HoverHandler { id: refreshHover }
        MouseArea { anchors.fill: parent; onClicked: refreshButton.activate() }
    }
}
