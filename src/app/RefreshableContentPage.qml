import QtQuick
import QtQuick.Controls.Basic
import Tiravond.App
import Tiravond.Shell
import Tiravond.Style

// Host of one section: shows the live, movie or series page for its items and adds nothing
// of its own. Without section pages installed it shows the section's title and item count.
FocusScope {
    id: page
    property RefreshableContentPage vm

    Keys.onEscapePressed: page.vm.close()
    Keys.onBackPressed: page.vm.close()
    Component.onCompleted: {
        if (page.vm && page.vm.section)
            section.setSource(page.vm.section.qmlView, { "vm": page.vm.section })
        else
            section.sourceComponent = placeholder
    }

    Loader {
        id: section
        anchors.fill: parent
        focus: true
    }

    Component {
        id: placeholder

        FocusScope {
            Component.onCompleted: back.forceActiveFocus()

            Rectangle {
                id: titleBar
                width: parent.width
                height: 64
                color: "white"

                RemoteActivatable {
                    id: back
                    Accessible.role: Accessible.Button
                    Accessible.name: qsTr("Back")
                    Accessible.onPressAction: back.activate()
                    objectName: "backButton"
                    anchors.left: parent.left
                    anchors.leftMargin: 12
                    anchors.verticalCenter: parent.verticalCenter
                    width: 44
                    height: 44
                    activeFocusOnTab: true
                    action: () => page.vm.close()
                    Rectangle {
                        anchors.fill: parent
                        radius: 22
                        color: back.activeFocus ? QuelmTheme.focusFill : "transparent"
                        border.width: back.activeFocus ? 2 : 0
                        border.color: QuelmTheme.secondary
                    }
                    MaterialIcon { anchors.centerIn: parent; name: "arrow_back"; color: QuelmTheme.text }
                    MouseArea { anchors.fill: parent; onClicked: back.activate() }
                }
                PlainText {
                    anchors.centerIn: parent
                    text: page.vm ? page.vm.title : ""
                    color: QuelmTheme.text
                    font.pixelSize: 20
                    font.bold: true
                }
            }

            PlainText {
                objectName: "itemCount"
                anchors.centerIn: parent
                //: The count of a section's items in its title bar.
                text: page.vm ? qsTr("%Ln items", "", page.vm.itemCount) : ""
                color: QuelmTheme.grey
                font.pixelSize: 16
            }
        }
    }
}
