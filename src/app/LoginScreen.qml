import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Tiravond.App
import Tiravond.Shell
import Tiravond.Style

// Sign-in: the brand panel beside (or above, when narrow) the form card.
FocusScope {
    id: page
    property LoginScreen vm

    readonly property bool wide: content.width >= 760

    StackView.onActivated: username.input.forceActiveFocus()
    Component.onCompleted: username.input.forceActiveFocus()

    Flickable {
        id: scroller
        anchors.fill: parent
        contentWidth: width
        contentHeight: Math.max(height, grid.implicitHeight + 56)
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        Item {
            id: content
            width: Math.min(scroller.width - 56, 980)
            height: grid.implicitHeight
            x: (scroller.width - width) / 2
            y: Math.max(28, (scroller.height - height) / 2)

            GridLayout {
                id: grid
                width: parent.width
                columns: page.wide ? 2 : 1
                columnSpacing: 30
                rowSpacing: 22

                // Brand panel
                ColumnLayout {
                    objectName: "brandPanel"
                    Layout.preferredWidth: page.wide ? (content.width - 30) / 2 : content.width
                    Layout.alignment: Qt.AlignVCenter
                    spacing: 14

                    BrandLogo { logoWidth: Math.min(360, content.width); Layout.alignment: Qt.AlignHCenter }
                    PlainText {
                        Layout.fillWidth: true
                        horizontalAlignment: Text.AlignHCenter
                        text: qsTr("Welcome to your\nTV experience")
                        color: QuelmTheme.navy
                        font.pixelSize: 34
                        font.weight: Font.ExtraBold
                        lineHeight: 1.1
                    }
                    PlainText {
                        Layout.fillWidth: true
                        horizontalAlignment: Text.AlignHCenter
                        wrapMode: Text.WordWrap
                        text: qsTr("Sign in to access your entertainment.")
                        color: QuelmTheme.grey
                        font.pixelSize: 16
                    }
                    ContactInfo { Layout.fillWidth: true; Layout.topMargin: 6 }
                }

                // Form panel
                ColumnLayout {
                    Layout.preferredWidth: page.wide ? (content.width - 30) / 2 : content.width
                    Layout.alignment: Qt.AlignVCenter
                    spacing: 12

                    Rectangle {
                        id: card
                        Layout.fillWidth: true
                        implicitHeight: form.implicitHeight + 56
                        radius: QuelmTheme.cardRadius
                        color: QuelmTheme.card
                        border.width: 1
                        border.color: QuelmTheme.border
                        QuelmGlow { anchors.fill: parent; z: -1 }

                        ColumnLayout {
                            id: form
                            anchors.fill: parent
                            anchors.margins: 28
                            spacing: 16

                            PlainText {
                                text: qsTr("Sign in")
                                color: QuelmTheme.text
                                font.pixelSize: 22
                                font.weight: Font.ExtraBold
                            }
                            QuelmField {
                                id: username
                                objectName: "usernameField"
                                Layout.fillWidth: true
                                label: qsTr("Username")
                                icon: "person"
                                text: page.vm ? page.vm.username : ""
                                input.onTextEdited: page.vm.username = input.text
                                input.KeyNavigation.down: password.input
                                input.KeyNavigation.tab: password.input
                            }
                            QuelmField {
                                id: password
                                objectName: "passwordField"
                                Layout.fillWidth: true
                                label: qsTr("Password")
                                icon: "lock"
                                echoMode: page.vm && page.vm.passwordHidden ? TextInput.Password : TextInput.Normal
                                text: page.vm ? page.vm.password : ""
                                input.onTextEdited: page.vm.password = input.text
                                input.KeyNavigation.up: username.input
                                input.KeyNavigation.down: loginButton

                                RemoteActivatable {
                                    id: eye
                                    Accessible.role: Accessible.Button
                                    Accessible.name: page.vm && page.vm.passwordHidden ? qsTr("Show password") : qsTr("Hide password")
                                    Accessible.onPressAction: eye.activate()
                                    objectName: "passwordEye"
                                    width: 40
                                    height: 40
                                    activeFocusOnTab: true
                                    action: () => page.vm.togglePasswordHidden()
                                    ToolTip.visible: hover.hovered
                                    ToolTip.text: page.vm && page.vm.passwordHidden ? qsTr("Show password") : qsTr("Hide password")
                                    Rectangle {
                                        anchors.fill: parent
                                        radius: 20
                                        color: eye.activeFocus ? QuelmTheme.focusFill : "transparent"
                                    }
                                    MaterialIcon {
                                        anchors.centerIn: parent
                                        name: page.vm && page.vm.passwordHidden ? "visibility" : "visibility_off"
                                        color: QuelmTheme.grey
                                    }
                                    HoverHandler { id: hover }
                                    MouseArea { anchors.fill: parent; onClicked: eye.activate() }
                                }
                            }
                            QuelmGradientButton {
                                id: loginButton
                                objectName: "loginButton"
                                accessibleName: qsTr("LOGIN")
                                Layout.fillWidth: true
                                Layout.topMargin: 6
                                action: page.vm && !page.vm.busy ? () => page.vm.login() : null
                                KeyNavigation.up: password.input

                                PlainText {
                                    visible: !(page.vm && page.vm.busy)
                                    text: qsTr("LOGIN")
                                    color: "white"
                                    font.pixelSize: 16
                                    font.weight: Font.ExtraBold
                                    font.letterSpacing: 1.2
                                }
                                BusyIndicator {
                                    visible: page.vm && page.vm.busy
                                    running: visible
                                    width: 28
                                    height: 28
                                }
                            }
                        }
                    }
                    PlainText {
                        Layout.fillWidth: true
                        horizontalAlignment: Text.AlignHCenter
                        text: qsTr("Credentials are stored securely on this device.")
                        color: QuelmTheme.grey
                        font.pixelSize: 12
                    }
                }
            }
        }
    }
}
