import QtQuick
import Tiravond.Player
import Tiravond.Style

// The favourite button: a filled magenta heart while the item is a favourite.
PlayerRoundButton {
    property DesktopPlayerPage vm

    symbol: vm && vm.favorite ? "favorite" : "favorite_border"
    symbolColor: vm && vm.favorite ? QuelmTheme.videoAccent : "white"
    tooltip: vm && vm.favorite ? qsTr("Remove favorite") : qsTr("Add favorite")
    action: () => vm.toggleFavorite()
}
