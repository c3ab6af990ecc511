import QtQuick
import Tiravond.Shell
import Tiravond.Browse as Browse
import Tiravond.Style

// The live section: one search field, channel tiles 1.05 times as wide as high. With a
// programme guide the tiles show what is on now and next, and "Guide" (the button, or the
// Guide key, or G outside the search field) opens the guide of the channels shown.
SectionBrowser {
    id: live
    itemSearch: false
    rowSpacing: 18
    columnSpacing: 18
    tileAspect: 1.05
    // Room for the guide's two lines under the name.
    minTileWidth: 200
    letterJump: false
    headerFocusItem: guideButton.visible ? guideButton : null

    readonly property bool hasGuide: vm !== null && vm.hasGuide === true

    // Letters typed into a search field never get here: the field takes them first.
    Keys.onPressed: (event) => {
        if (!live.hasGuide || event.modifiers !== Qt.NoModifier && event.modifiers !== Qt.KeypadModifier)
            return
        if (event.key === Qt.Key_Guide || event.key === Qt.Key_G) {
            event.accepted = true
            if (!event.isAutoRepeat)
                live.vm.openGuide()
        }
    }

    headerTools: [
        RemoteActivatable {
            id: guideButton
            Accessible.role: Accessible.Button
            //: The programme guide button for screen readers.
            Accessible.name: qsTr("Programme guide")
            Accessible.onPressAction: guideButton.activate()
            objectName: "guideButton"
            visible: live.hasGuide
            width: guideRow.implicitWidth + 28
            height: 36
            activeFocusOnTab: true
            action: () => live.vm.openGuide()
            Rectangle {
                anchors.fill: parent
                radius: height / 2
                color: guideButton.activeFocus ? QuelmTheme.focusFill : "white"
                border.width: guideButton.activeFocus ? 2 : 1
                border.color: guideButton.activeFocus ? QuelmTheme.secondary : QuelmTheme.tileOutline
            }
            Row {
                id: guideRow
                anchors.centerIn: parent
                spacing: 6
                MaterialIcon { name: "live_tv"; size: 18; color: QuelmTheme.primary; anchors.verticalCenter: parent.verticalCenter }
                PlainText {
                    anchors.verticalCenter: parent.verticalCenter
                    //: The button that opens the programme guide; G is its key.
                    text: qsTr("Guide (G)")
                    color: QuelmTheme.text
                    font.pixelSize: 13
                    font.bold: true
                }
            }
            MouseArea { anchors.fill: parent; onClicked: guideButton.activate() }
        }
    ]
}
