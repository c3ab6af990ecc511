import QtQuick
import QtQuick.Controls.Basic
import Tiravond.Shell
import Tiravond.Browse as Browse
import Tiravond.Style

// The two panels every section page shows: back control, logo, category search and the
// category list on the left; the header, the optional item search and the grid on the right.
// Focus starts on the "ALL" row. Right and Tab go from the list to the grid (to the item
// search while the grid is empty), Left (from the first column) and Shift+Tab come back. The
// focus always lands on something visible: on a row or card scrolled into view, never on an
// empty list or grid. A card's actions sheet opens from the card (see ChannelCard).
FocusScope {
    id: browser
    property Browse.SectionPage vm
    property bool itemSearch: true
    // The narrowest tile: as many columns fit as keep every tile at least this wide, so a
    // wide window shows more of the catalog instead of larger pictures.
    property real minTileWidth: 180
    // A letter typed on the grid jumps to the next card whose name starts with it (the live
    // page keeps its letters for the guide).
    property bool letterJump: true
    property real rowSpacing: 20
    property real columnSpacing: 28
    // Tile width divided by tile height.
    property real tileAspect: 0.7
    // Controls a page adds at the right of the header (the live page's guide button), and
    // the one Up reaches from the grid's first row on a page without an item search.
    property alias headerTools: headerToolRow.data
    property Item headerFocusItem: null

    // The grid reaches one column gap past the panel's margin, so each cell is a tile plus
    // its gap and exactly `columns` cells fit.
    readonly property int columns: Math.max(1, Math.floor((grid.width - grid.leftMargin) / (minTileWidth + columnSpacing)))
    readonly property real cellWidth: Math.floor((grid.width - grid.leftMargin) / columns)
    readonly property real tileWidth: Math.max(40, cellWidth - columnSpacing)
    readonly property real tileHeight: tileWidth / tileAspect

    Component.onCompleted: focusAll()

    // The list row moving with Up and Down (the move mode), or -1.
    property int movingRow: -1

    function startMove(row) {
        if (!vm || !vm.canMoveRow(row))
            return
        categoryList.currentIndex = row
        movingRow = row
        categoryList.forceActiveFocus()
    }
    function moveBy(step) {
        const to = movingRow + step
        if (!vm.canMoveRow(to))
            return
        vm.moveCategoryRow(movingRow, to)
        movingRow = to
        categoryList.currentIndex = to
        categoryList.positionViewAtIndex(to, ListView.Contain)
    }
    // The list row under a point of the window, or -1.
    function rowAtSceneY(sceneY) {
        const local = categoryList.mapFromItem(null, 0, sceneY)
        return categoryList.indexAt(categoryList.width / 2, local.y + categoryList.contentY)
    }

    // The "ALL" row takes the focus (the fourth row on the movie and series pages).
    function focusAll() {
        if (!vm || vm.categories.allRow < 0)
            return
        categoryList.currentIndex = vm.categories.allRow
        categoryList.forceActiveFocus()
    }

    // After the category search changed the list: the selected category's row when it is
    // listed, otherwise the first row.
    function settleCategoryRow() {
        if (!vm)
            return
        const selected = vm.categories.rowOf(vm.selectedCategory)
        categoryList.currentIndex = selected >= 0 ? selected : (categoryList.count > 0 ? 0 : -1)
    }

    // The focused list or grid shows its current entry (the first when none is current).
    function showCurrentRow() {
        if (categoryList.activeFocus && categoryList.currentIndex >= 0)
            categoryList.positionViewAtIndex(categoryList.currentIndex, ListView.Contain)
    }
    function showCurrentCard() {
        if (!grid.activeFocus || grid.count === 0)
            return
        if (grid.currentIndex < 0 || grid.currentIndex >= grid.count)
            grid.currentIndex = 0
        grid.positionViewAtIndex(grid.currentIndex, GridView.Contain)
    }

    Connections {
        target: browser.vm
        function onScrollToTopRequested() {
            grid.currentIndex = 0
            grid.positionViewAtBeginning()
        }
        // Back from the player: the card last watched, in view, with the focus.
        function onCardFocusRequested(row) {
            if (row < 0 || row >= grid.count)
                return
            grid.currentIndex = row
            grid.positionViewAtIndex(row, GridView.Contain)
            grid.forceActiveFocus()
        }
    }
    Connections {
        target: browser.vm ? browser.vm.categories : null
        function onCountChanged() { browser.settleCategoryRow() }
    }

    Rectangle {
        id: left
        width: 270
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        color: "white"

        Row {
            id: brandRow
            x: 12
            y: 12
            spacing: 10
            height: 48
            RemoteActivatable {
                id: back
                Accessible.role: Accessible.Button
                Accessible.name: qsTr("Back")
                Accessible.onPressAction: back.activate()
                objectName: "backButton"
                anchors.verticalCenter: parent.verticalCenter
                width: 44
                height: 44
                activeFocusOnTab: true
                action: () => browser.vm.close()
                KeyNavigation.down: categorySearch.input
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
            BrandLogo { logoWidth: 168; anchors.verticalCenter: parent.verticalCenter }
        }

        SearchField {
            id: categorySearch
            objectName: "categorySearch"
            anchors.top: brandRow.bottom
            anchors.topMargin: 12
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.margins: 12
            hint: browser.vm ? browser.vm.categorySearchHint : ""
            text: browser.vm ? browser.vm.categoryQuery : ""
            onEdited: (text) => browser.vm.setCategoryQuery(text)
            input.KeyNavigation.down: categoryList.count > 0 ? categoryList : null
            input.KeyNavigation.up: back
        }

        ListView {
            id: categoryList
            Accessible.role: Accessible.List
            //: The list of a section's categories, for screen readers.
            Accessible.name: qsTr("Categories")
            objectName: "categoryList"
            anchors.top: categorySearch.bottom
            anchors.topMargin: 12
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.leftMargin: 12
            anchors.rightMargin: 12
            clip: true
            spacing: 6
            activeFocusOnTab: true
            keyNavigationWraps: false
            highlightFollowsCurrentItem: true
            highlightMoveDuration: 0
            boundsBehavior: Flickable.StopAtBounds
            model: browser.vm ? browser.vm.categories : null
            KeyNavigation.priority: KeyNavigation.AfterItem
            KeyNavigation.right: grid.count > 0 ? grid : (browser.itemSearch ? itemSearchField.input : null)
            // Tab goes on in reading order: the item search, then the grid.
            KeyNavigation.tab: browser.itemSearch ? itemSearchField.input : (grid.count > 0 ? grid : null)
            KeyNavigation.up: categorySearch.input
            Keys.onPressed: (event) => { if (ListTravel.handle(categoryList, event, 1)) event.accepted = true }
            ScrollBar.vertical: ScrollBar { objectName: "categoryScrollBar"; policy: categoryList.contentHeight > categoryList.height ? ScrollBar.AlwaysOn : ScrollBar.AsNeeded }
            // After a click has made its row current.
            onActiveFocusChanged: {
                if (activeFocus)
                    Qt.callLater(browser.showCurrentRow)
                else
                    browser.movingRow = -1
            }
            delegate: CategoryRow {
                id: categoryRow
                required property int index
                required name
                required count
                required selected
                objectName: "categoryRow_" + name
                label: browser.vm ? browser.vm.categoryLabel(name) : name
                width: ListView.view.width
                moving: browser.movingRow === index
                // The move mode takes Up and Down; Select, Escape or Back ends it.
                onMoveKey: (key) => {
                    if (key === Qt.Key_Up)
                        browser.moveBy(-1)
                    else if (key === Qt.Key_Down)
                        browser.moveBy(1)
                    else if (key === Qt.Key_Return || key === Qt.Key_Enter || key === Qt.Key_Select
                             || key === Qt.Key_Space || key === Qt.Key_Escape || key === Qt.Key_Back
                             || key === Qt.Key_Menu)
                        browser.movingRow = -1
                }
                selectAction: () => {
                    categoryList.currentIndex = categoryRow.index
                    browser.vm.selectCategory(categoryRow.name)
                }
                menuAction: browser.vm && browser.vm.canMoveRow(index)
                    ? () => categorySheet.openFor(categoryRow.name, categoryRow, categoryRow.name) : undefined
                onDragMoved: (sceneY) => {
                    const to = browser.rowAtSceneY(sceneY)
                    browser.movingRow = to >= 0 && browser.vm.canMoveRow(to) ? to : categoryRow.index
                }
                onDragEnded: (sceneY) => {
                    const to = browser.rowAtSceneY(sceneY)
                    browser.movingRow = -1
                    if (to >= 0 && to !== categoryRow.index && browser.vm.canMoveRow(to)) {
                        browser.vm.moveCategoryRow(categoryRow.index, to)
                        categoryList.currentIndex = to
                    }
                }
            }
        }
    }

    Rectangle {
        id: right
        anchors.left: left.right
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        color: QuelmTheme.panel

        Row {
            id: headerToolRow
            anchors.top: parent.top
            anchors.right: parent.right
            anchors.topMargin: 14
            anchors.rightMargin: 20
            spacing: 8
        }

        // The grid's order: a sheet of the orders the section can be sorted in.
        RemoteActivatable {
            id: sortButton
            objectName: "sortButton"
            visible: browser.vm !== null && browser.vm.sortable
            anchors.top: parent.top
            anchors.right: headerToolRow.left
            anchors.topMargin: 14
            anchors.rightMargin: headerToolRow.width > 0 ? 8 : 0
            width: sortRow.implicitWidth + 28
            height: 36
            activeFocusOnTab: true
            action: () => browser.vm.chooseGridOrder()
            KeyNavigation.down: browser.itemSearch ? itemSearchField.input : (grid.count > 0 ? grid : null)
            Accessible.role: Accessible.Button
            Accessible.name: qsTr("Sort") + ": " + (browser.vm ? browser.vm.gridOrderText : "")
            Rectangle {
                anchors.fill: parent
                radius: height / 2
                color: sortButton.activeFocus ? QuelmTheme.focusFill : (sortMouse.containsMouse ? QuelmTheme.background : "white")
                border.width: sortButton.activeFocus ? 2 : 1
                border.color: sortButton.activeFocus ? QuelmTheme.secondary : QuelmTheme.tileOutline
            }
            Row {
                id: sortRow
                anchors.centerIn: parent
                spacing: 6
                MaterialIcon { name: "sort"; size: 18; color: QuelmTheme.primary; anchors.verticalCenter: parent.verticalCenter }
                PlainText {
                    objectName: "sortText"
                    anchors.verticalCenter: parent.verticalCenter
                    text: browser.vm ? browser.vm.gridOrderText : ""
                    color: QuelmTheme.text
                    font.pixelSize: 13
                    font.bold: true
                }
            }
            MouseArea { id: sortMouse; anchors.fill: parent; hoverEnabled: true; onClicked: sortButton.activate() }
        }

        CategoryHeader {
            id: header
            anchors.top: parent.top
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.margins: 20
            anchors.rightMargin: 20 + (headerToolRow.width > 0 ? headerToolRow.width + 16 : 0)
                                 + (sortButton.visible ? sortButton.width + 16 : 0)
            title: browser.vm ? browser.vm.categoryLabel(browser.vm.selectedCategory) : ""
            summary: browser.vm ? browser.vm.headerSummary : ""
        }

        SearchField {
            id: itemSearchField
            objectName: "itemSearch"
            visible: browser.itemSearch
            anchors.top: header.bottom
            anchors.topMargin: 12
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.leftMargin: 20
            anchors.rightMargin: 20
            height: browser.itemSearch ? implicitHeight : 0
            hint: browser.vm ? browser.vm.itemSearchHint : ""
            text: browser.vm ? browser.vm.itemQuery : ""
            onEdited: (text) => browser.vm.setItemQuery(text)
            input.KeyNavigation.down: grid.count > 0 ? grid : null
            input.KeyNavigation.up: sortButton.visible ? sortButton : null
            input.KeyNavigation.tab: grid.count > 0 ? grid : null
            input.KeyNavigation.backtab: categoryList
        }

        GridView {
            id: grid
            Accessible.role: Accessible.List
            Accessible.name: browser.vm ? browser.vm.categoryLabel(browser.vm.selectedCategory) : ""
            objectName: "cardGrid"
            anchors.top: itemSearchField.bottom
            anchors.topMargin: 16
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: hintBar.top
            anchors.leftMargin: 20 - leftMargin
            anchors.rightMargin: 20 - browser.columnSpacing
            clip: true
            activeFocusOnTab: true
            cellWidth: browser.cellWidth
            cellHeight: browser.tileHeight + browser.rowSpacing
            // Room for the focused card to grow (the tiles stay aligned with the header).
            leftMargin: 8
            topMargin: 8
            bottomMargin: 8
            cacheBuffer: cellHeight * 2
            boundsBehavior: Flickable.StopAtBounds
            highlightMoveDuration: 0
            model: browser.vm ? browser.vm.cards : null
            KeyNavigation.priority: KeyNavigation.AfterItem
            KeyNavigation.left: categoryList
            KeyNavigation.backtab: browser.itemSearch ? itemSearchField.input : categoryList
            KeyNavigation.up: browser.itemSearch ? itemSearchField.input : browser.headerFocusItem
            Keys.onPressed: (event) => {
                if (ListTravel.handle(grid, event, browser.columns)) {
                    event.accepted = true
                } else if (browser.letterJump && event.text.length === 1 && event.text.trim().length === 1
                           && (event.modifiers === Qt.NoModifier || event.modifiers === Qt.ShiftModifier)) {
                    const row = browser.vm.cards.rowStartingWith(event.text, grid.currentIndex)
                    if (row >= 0) {
                        event.accepted = true
                        grid.currentIndex = row
                        grid.positionViewAtIndex(row, GridView.Contain)
                    }
                }
            }
            // Where one is in a long grid; dragged, it travels the whole of it.
            // (It lies at the panel's edge: the grid itself reaches one gap past it.)
            ScrollBar.vertical: ScrollBar {
                objectName: "gridScrollBar"
                parent: right
                x: right.width - width - 2
                y: grid.y
                height: grid.height
                policy: grid.contentHeight > grid.height ? ScrollBar.AlwaysOn : ScrollBar.AsNeeded
                minimumSize: 0.04
            }
            // After a click has made its card current.
            onActiveFocusChanged: if (activeFocus) Qt.callLater(browser.showCurrentCard)
            // The last card went (removed from its list): the focus goes back to the list, on
            // the category shown.
            onCountChanged: {
                if (count > 0 || !activeFocus)
                    return
                browser.settleCategoryRow()
                categoryList.forceActiveFocus()
            }
            delegate: FocusScope {
                id: cell
                required property int index
                required property string name
                required property string logoUrl
                required property bool poster
                required property bool canOpen
                required property bool hasAction
                required property string actionIcon
                required property string actionLabel
                required property bool hasDownload
                required property real downloadProgress
                required property string downloadStatus
                required property bool downloadFailed
                required property bool downloadPaused
                required property bool favourite
                required property string channelNumber
                required property bool catchUp
                // Play or open, a personal list's removal or a download's controls.
                readonly property bool hasMenu: canOpen || hasAction || hasDownload
                width: grid.cellWidth
                height: grid.cellHeight
                // A play key (a remote's, the game-pad's Start) plays at once, where Enter
                // shows a movie's details first.
                Keys.onPressed: (event) => {
                    if (event.key === Qt.Key_MediaPlay || event.key === Qt.Key_MediaTogglePlayPause
                            || event.key === Qt.Key_Play) {
                        event.accepted = true
                        if (!event.isAutoRepeat && cell.canOpen)
                            browser.vm.playCard(cell.index)
                    }
                }

                ChannelCard {
                    id: card
                    objectName: "channelCard"
                    //: A card's state for screen readers: the item is among the favourites.
                    stateText: cell.favourite ? qsTr("favourite") : ""
                    width: browser.tileWidth
                    height: browser.tileHeight
                    // The card takes the focus the grid gives its current cell.
                    focus: true
                    name: cell.name
                    logoUrl: cell.logoUrl
                    poster: cell.poster
                    openAction: cell.canOpen ? () => browser.vm.openCard(cell.index) : undefined
                    cornerAction: cell.hasAction ? () => browser.vm.cardAction(cell.index) : undefined
                    actionIcon: cell.actionIcon
                    actionLabel: cell.actionLabel
                    hasDownload: cell.hasDownload
                    downloadProgress: cell.downloadProgress
                    downloadStatus: cell.downloadStatus
                    downloadFailed: cell.downloadFailed
                    downloadPaused: cell.downloadPaused
                    pauseResumeAction: cell.hasDownload ? () => browser.vm.pauseOrResume(cell.index) : undefined
                    deleteDownloadAction: cell.hasDownload ? () => browser.vm.deleteDownload(cell.index) : undefined
                    menuAction: cell.hasMenu ? () => actionsSheet.openFor(cell.index, card, cell.name) : undefined
                    // The live page's programme guide (other pages have none).
                    guide: browser.vm && browser.vm.guide ? browser.vm.guide : null
                    guideRow: cell.index
                    onActiveFocusChanged: if (activeFocus) grid.currentIndex = cell.index
                }

                // Marks at the card's top left (the corner button is at its right): the provider's
                // channel number, catch-up, and a favourite in any category.
                Row {
                    objectName: "cardMarks"
                    x: card.x + 10
                    y: card.y + 10
                    z: 2
                    spacing: 4
                    Rectangle {
                        objectName: "channelNumber"
                        visible: cell.channelNumber !== ""
                        width: numberText.implicitWidth + 12
                        height: 22
                        radius: 11
                        color: QuelmTheme.navy
                        PlainText {
                            id: numberText
                            anchors.centerIn: parent
                            text: cell.channelNumber
                            color: "white"
                            font.pixelSize: 12
                            font.bold: true
                        }
                    }
                    Rectangle {
                        objectName: "catchUpMark"
                        visible: cell.catchUp
                        width: 22
                        height: 22
                        radius: 11
                        color: "white"
                        border.color: QuelmTheme.border
                        Accessible.name: qsTr("Catch-up")
                        MaterialIcon { anchors.centerIn: parent; name: "history"; size: 15; color: QuelmTheme.primary }
                    }
                    Rectangle {
                        objectName: "favouriteMark"
                        // In "FAVOURITES" the corner button is the heart already.
                        visible: cell.favourite && !(cell.hasAction && cell.actionIcon === "favorite")
                        width: 22
                        height: 22
                        radius: 11
                        color: "white"
                        border.color: QuelmTheme.border
                        Accessible.name: qsTr("Favourite")
                        MaterialIcon { anchors.centerIn: parent; name: "favorite"; size: 14; color: QuelmTheme.secondary }
                    }
                }
            }
        }

        // An item search or category search that finds nothing says so.
        PlainText {
            objectName: "emptyResult"
            anchors.top: grid.top
            anchors.topMargin: 40
            anchors.horizontalCenter: grid.horizontalCenter
            width: Math.min(implicitWidth, grid.width - 40)
            visible: grid.count === 0 && browser.vm !== null
                     && (browser.vm.itemQuery !== "" || browser.vm.categoryQuery !== "")
            text: browser.vm && browser.vm.itemQuery !== ""
                  ? qsTr("No results for \u201C%1\u201D").arg(browser.vm.itemQuery)
                  : qsTr("No results")
            elide: Text.ElideRight
            horizontalAlignment: Text.AlignHCenter
            color: QuelmTheme.grey
            font.pixelSize: 16
            font.weight: Font.DemiBold
        }

        // The hint line under the grid: how to reach the focused card's actions.
        Row {
            id: hintBar
            objectName: "cardHint"
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.rightMargin: 20
            height: 30
            spacing: 6
            visible: opacity > 0
            opacity: grid.activeFocus && grid.currentItem && grid.currentItem.hasMenu ? 1 : 0
            Behavior on opacity { NumberAnimation { duration: QuelmTheme.focusAnimationMs } }
            MaterialIcon {
                anchors.verticalCenter: parent.verticalCenter
                name: "menu"
                size: 16
                color: QuelmTheme.grey
            }
            PlainText {
                objectName: "cardHintText"
                anchors.verticalCenter: parent.verticalCenter
                //: Key hint: the Menu key, or Enter held down, shows more actions for a card.
                text: qsTr("Menu or hold Enter: more")
                color: QuelmTheme.grey
                font.pixelSize: 12
                font.weight: Font.DemiBold
            }
        }
    }

    CardActionsSheet {
        id: actionsSheet
        anchors.fill: parent
        vm: browser.vm
    }

    // A category's actions: hide, move, the standard order.
    CardActionsSheet {
        id: categorySheet
        objectName: "categoryActionsSheet"
        anchors.fill: parent
        vm: browser.vm
        begin: (name) => vm.beginCategoryActions(name)
        run: (key) => {
            if (key === "moveCategory")
                browser.startMove(categoryList.currentIndex)
            vm.runCategoryAction(key)
        }
    }
}
