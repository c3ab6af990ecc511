import QtQuick
import QtQuick.Controls.Basic

// The page below the player in view tests: like a section page, Escape closes it.
Item {
    id: base
    objectName: "basePage"
    property QtObject vm

    focus: true
    Keys.onEscapePressed: base.vm.close()
    StackView.onActivated: base.forceActiveFocus()
}
