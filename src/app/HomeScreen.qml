import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Tiravond.App
import Tiravond.Shell
import Tiravond.Style

// Home: brand header with settings, the three section cards, contact line and footer.
// The cards live as long as the screen (their model changes values in place), so the focus
// stays on a card through a refresh; coming back from a section focuses the card last used.
FocusScope {
    id: page
    property HomeScreen vm
    // The card that last held the focus.
    property int lastCard: 0

    readonly property var accents: [QuelmTheme.gradient[1], QuelmTheme.gradient[0], QuelmTheme.globe]
    readonly property var icons: ["live_tv", "play_circle_outline", "movie_creation"]

    function focusCard(index) {
        const card = cards.itemAt(index)
        if (card)
            card.forceActiveFocus()
    }

    StackView.onActivated: {
        focusCard(lastCard)
        vm.transitionEnded()
    }
    Component.onCompleted: focusCard(lastCard)

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 28
        spacing: 18

        Item {
            Layout.fillWidth: true
            implicitHeight: logo.height
            BrandLogo { id: logo; logoWidth: 220; anchors.centerIn: parent }
            RemoteActivatable {
                id: settings
                objectName: "settingsButton"
                Accessible.role: Accessible.Button
                Accessible.name: qsTr("Settings")
                Accessible.onPressAction: settings.activate()
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                width: 48
                height: 48
                activeFocusOnTab: true
                action: () => page.vm.showSettings()
                Keys.onDownPressed: page.focusCard(page.lastCard)
                ToolTip.visible: settingsHover.hovered || activeFocus
                ToolTip.text: qsTr("Settings")
                Rectangle {
                    anchors.fill: parent
                    radius: 24
                    color: settings.activeFocus ? QuelmTheme.focusFill : "transparent"
                    border.width: settings.activeFocus ? 2 : 0
                    border.color: QuelmTheme.secondary
                }
                MaterialIcon { anchors.centerIn: parent; name: "settings"; color: QuelmTheme.navy; size: 26 }
                HoverHandler { id: settingsHover }
                MouseArea { anchors.fill: parent; onClicked: settings.activate() }
            }
        }

        PlainText {
            text: qsTr("Choose what to watch")
            color: QuelmTheme.navy
            font.pixelSize: 28
            font.bold: true
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: 20
            Repeater {
                id: cards
                model: page.vm ? page.vm.cards : null
                delegate: HomeSectionCard {
                    id: sectionCard
                    required property int index
                    required property int kind
                    required title
                    required refreshing
                    required progress
                    required locked
                    objectName: "card" + index
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    Layout.preferredHeight: 170
                    icon: page.icons[kind]
                    accent: page.accents[kind]
                    openAction: () => page.vm.open(sectionCard.kind)
                    refreshAction: () => page.vm.refresh(sectionCard.kind)
                    onActiveFocusChanged: if (activeFocus) page.lastCard = index
                    // The arrows move as the cards are drawn (right to left when mirrored).
                    Keys.onLeftPressed: page.focusCard(index + (LayoutMirroring.enabled ? 1 : -1))
                    Keys.onRightPressed: page.focusCard(index + (LayoutMirroring.enabled ? -1 : 1))
                    KeyNavigation.up: settings
                }
            }
        }

        Item { Layout.fillHeight: true }

        ContactInfo { Layout.fillWidth: true; compact: true }

        RowLayout {
            Layout.fillWidth: true
            spacing: 16
            PlainText {
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                text: page.vm ? page.vm.userText : ""
                color: QuelmTheme.grey
                font.pixelSize: 12
                elide: Text.ElideRight
            }
            PlainText {
                objectName: "clockText"
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                horizontalAlignment: Text.AlignHCenter
                text: page.vm ? page.vm.timeText : ""
                color: QuelmTheme.grey
                font.pixelSize: 12
            }
            PlainText {
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                horizontalAlignment: Text.AlignRight
                text: page.vm ? page.vm.expiryText : ""
                color: QuelmTheme.grey
                font.pixelSize: 12
                elide: Text.ElideRight
            }
        }
    }
}
