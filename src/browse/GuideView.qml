import QtQuick
import QtQuick.Controls.Basic
import Tiravond.Shell
import Tiravond.Browse
import Tiravond.Style

// The programme guide: channels down, time across, a line at now. The focused programme is
// drawn in the accent colour and described above the grid; the axis scrolls to keep it in
// view. Keys go to the view-model (arrows, Page Up/Down, Home, Enter, Escape).
FocusScope {
    id: view
    property GuideScreen vm
    readonly property real channelWidth: 220
    readonly property real rowHeight: 64
    // Pixels per second of the time axis: a half hour is 200 pixels.
    readonly property real pps: 200 / 1800
    readonly property real axisWidth: Math.max(1, rows.width - channelWidth)
    property real scrollX: vm ? Math.max(0, (vm.nowX - 1800) * pps) : 0

    focus: true
    Component.onCompleted: forceActiveFocus()

    function keepFocusInView() {
        if (!vm)
            return
        const start = vm.focusX * pps
        const end = start + vm.focusWidth * pps
        const margin = 40
        if (start < scrollX + margin || end - start > axisWidth - 2 * margin)
            scrollX = Math.max(0, start - margin)
        else if (end > scrollX + axisWidth - margin)
            scrollX = Math.max(0, Math.min(start - margin, end - axisWidth + margin))
        rows.positionViewAtIndex(vm.focusRow, ListView.Contain)
    }

    Connections {
        target: view.vm
        function onFocusChanged() { view.keepFocusInView() }
        // Back from the player: the keys are the guide's again.
        function onTopmostChanged() { if (view.vm.topmost) view.forceActiveFocus() }
    }

    Keys.onPressed: (event) => {
        if (view.vm && view.vm.handleKey(event.key))
            event.accepted = true
    }

    Rectangle { anchors.fill: parent; color: QuelmTheme.panel }

    // Title and the focused programme.
    Rectangle {
        id: top
        anchors.left: parent.left
        anchors.right: parent.right
        height: 104
        color: "white"

        RemoteActivatable {
            id: back
            Accessible.role: Accessible.Button
            Accessible.name: qsTr("Back")
            Accessible.onPressAction: back.activate()
            objectName: "guideBack"
            x: 12
            y: 12
            width: 44
            height: 44
            action: () => view.vm.close()
            MaterialIcon { anchors.centerIn: parent; name: "arrow_back"; color: QuelmTheme.text }
            MouseArea { anchors.fill: parent; onClicked: back.activate() }
        }
        PlainText {
            objectName: "guideTitle"
            anchors.left: back.right
            anchors.leftMargin: 10
            anchors.verticalCenter: back.verticalCenter
            //: The guide's title; %1 is the category shown.
            text: qsTr("Guide · %1").arg(view.vm ? view.vm.title : "")
            color: QuelmTheme.navy
            font.pixelSize: 20
            font.bold: true
        }
        PlainText {
            anchors.right: parent.right
            anchors.rightMargin: 20
            anchors.verticalCenter: back.verticalCenter
            //: Key hints; Enter, Home, Page Up and Page Down name keys.
            text: qsTr("Enter: play · Home: now · Page Up/Down: more channels")
            color: QuelmTheme.grey
            font.pixelSize: 12
        }
        Column {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: back.bottom
            anchors.leftMargin: 22
            anchors.rightMargin: 22
            anchors.topMargin: 4
            spacing: 2
            PlainText {
                objectName: "guideFocusTitle"
                width: parent.width
                text: view.vm ? view.vm.focusTitle : ""
                color: QuelmTheme.text
                font.pixelSize: 15
                font.bold: true
                elide: Text.ElideRight
            }
            PlainText {
                objectName: "guideFocusDetails"
                width: parent.width
                text: view.vm ? view.vm.focusDetails : ""
                color: QuelmTheme.grey
                font.pixelSize: 12
                elide: Text.ElideRight
            }
        }
    }

    // The time axis: a mark every half hour.
    Item {
        id: axis
        // The time axis runs left to right in every language.
        LayoutMirroring.enabled: false
        LayoutMirroring.childrenInherit: true
        anchors.top: top.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: view.channelWidth
        // The half-hour labels above, the NOW badge below them: the badge never covers a label.
        height: 40
        clip: true
        Repeater {
            model: view.vm ? Math.ceil(view.vm.span / 1800) : 0
            PlainText {
                objectName: "guideHalfHour"
                required property int index
                x: index * 1800 * view.pps - view.scrollX + 6
                y: 2
                height: 16
                text: Qt.formatTime(new Date((view.vm.origin + index * 1800) * 1000), "HH:mm")
                color: QuelmTheme.grey
                font.pixelSize: 12
                font.weight: Font.DemiBold
            }
        }
    }

    ListView {
        id: rows
        LayoutMirroring.enabled: false
        LayoutMirroring.childrenInherit: true
        objectName: "guideRows"
        anchors.top: axis.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        clip: true
        interactive: true
        boundsBehavior: Flickable.StopAtBounds
        model: view.vm ? view.vm.rows : null
        currentIndex: view.vm ? view.vm.focusRow : -1
        highlightMoveDuration: 0
        onHeightChanged: if (view.vm) view.vm.pageRows = Math.max(1, Math.floor(height / view.rowHeight))
        delegate: Item {
            id: row
            required property int index
            required property string name
            required property string logoUrl
            required property var programmes
            required property int focusIndex
            required property string channelNumber
            width: ListView.view.width
            height: view.rowHeight

            Rectangle {
                width: view.channelWidth
                height: parent.height - 2
                color: view.vm && view.vm.focusRow === row.index ? QuelmTheme.focusFill : "white"
                PlainText {
                    id: number
                    objectName: "guideChannelNumber"
                    x: 8
                    width: row.channelNumber !== "" ? 30 : 0
                    visible: row.channelNumber !== ""
                    anchors.verticalCenter: parent.verticalCenter
                    text: row.channelNumber
                    horizontalAlignment: Text.AlignRight
                    color: QuelmTheme.grey
                    font.pixelSize: 12
                    font.bold: true
                    elide: Text.ElideLeft
                }
                ProviderImage {
                    id: logo
                    anchors.left: number.right
                    anchors.leftMargin: 6
                    anchors.verticalCenter: parent.verticalCenter
                    width: 44
                    height: 36
                    address: row.logoUrl
                    fillMode: Image.PreserveAspectFit
                    sourceSize.width: 88
                }
                // Without a logo (or while it does not load): the live page's pictogram.
                MaterialIcon {
                    objectName: "guideLogoFallback"
                    anchors.centerIn: logo
                    visible: row.logoUrl === "" || logo.status === Image.Error
                    name: "tv"
                    size: 26
                    color: QuelmTheme.globe
                }
                PlainText {
                    anchors.left: logo.right
                    anchors.right: parent.right
                    anchors.margins: 8
                    anchors.verticalCenter: parent.verticalCenter
                    text: row.name
                    color: QuelmTheme.text
                    font.pixelSize: 13
                    font.bold: true
                    elide: Text.ElideRight
                    maximumLineCount: 2
                    wrapMode: Text.Wrap
                }
                MouseArea { anchors.fill: parent; onClicked: view.vm.activateAt(row.index, -1) }
            }

            Item {
                x: view.channelWidth
                width: view.axisWidth
                height: parent.height - 2
                clip: true
                PlainText {
                    objectName: "guideNoInformation"
                    visible: row.programmes.length === 0
                    x: 12
                    anchors.verticalCenter: parent.verticalCenter
                    text: qsTr("No information")
                    color: QuelmTheme.grey
                    font.pixelSize: 13
                    font.italic: true
                }
                Repeater {
                    model: row.programmes
                    Rectangle {
                        id: block
                        required property int index
                        required property var modelData
                        readonly property bool focused: row.focusIndex === index
                        objectName: focused ? "guideFocused" : (modelData.onNow ? "guideNow" : "guideProgramme")
                        x: modelData.x * view.pps - view.scrollX + 1
                        width: Math.max(2, modelData.w * view.pps - 2)
                        height: parent.height
                        radius: 6
                        color: focused ? QuelmTheme.secondary : (modelData.onNow ? "white" : (modelData.past ? "#E6E4EC" : "#F8F7FB"))
                        border.width: modelData.onNow && !focused ? 2 : 0
                        border.color: QuelmTheme.liveBadge
                        // The texts stay in view while the programme began left of it.
                        readonly property real textInset: Math.max(7, 7 - x)
                        Row {
                            anchors.left: parent.left
                            anchors.right: parent.right
                            anchors.top: parent.top
                            anchors.margins: 7
                            anchors.leftMargin: block.textInset
                            spacing: 4
                            MaterialIcon {
                                visible: block.modelData.catchUp
                                name: "history"
                                size: 14
                                color: block.focused ? "white" : QuelmTheme.primary
                            }
                            PlainText {
                                width: parent.width - (block.modelData.catchUp ? 18 : 0)
                                text: block.modelData.title
                                color: block.focused ? "white" : QuelmTheme.text
                                font.pixelSize: 13
                                font.bold: true
                                elide: Text.ElideRight
                            }
                        }
                        PlainText {
                            anchors.left: parent.left
                            anchors.right: parent.right
                            anchors.bottom: parent.bottom
                            anchors.margins: 7
                            anchors.leftMargin: block.textInset
                            text: block.modelData.span
                            color: block.focused ? "white" : QuelmTheme.grey
                            font.pixelSize: 11
                            elide: Text.ElideRight
                        }
                        MouseArea { anchors.fill: parent; onClicked: view.vm.activateAt(row.index, block.index) }
                    }
                }
            }
        }
    }

    // Now: a line down the grid.
    Rectangle {
        objectName: "guideNowLine"
        LayoutMirroring.enabled: false
        readonly property real lineX: view.vm ? view.vm.nowX * view.pps - view.scrollX : -10
        visible: lineX >= 0 && lineX <= view.axisWidth
        x: view.channelWidth + lineX - 1
        y: axis.y
        width: 2
        height: parent.height - axis.y
        color: QuelmTheme.liveBadge
        Rectangle {
            objectName: "guideNowBadge"
            width: nowLabel.implicitWidth + 10
            height: 18
            radius: 9
            color: QuelmTheme.liveBadge
            x: -width / 2
            y: 20
            PlainText {
                id: nowLabel
                anchors.centerIn: parent
                //: The marker on the guide's time axis at the present moment.
                text: qsTr("NOW")
                color: "white"
                font.pixelSize: 10
                font.weight: Font.Black
            }
        }
    }
}
