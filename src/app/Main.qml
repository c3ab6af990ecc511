import QtQuick
import QtQuick.Controls.Basic
import Tiravond.App
import Tiravond.Shell
import Tiravond.Style

// The application frame: one window drawing the navigator's stack of screens, the
// transient message bar and the bottom sheet.
ApplicationWindow {
    id: window
    width: 1180
    height: 760
    minimumWidth: 560
    minimumHeight: 480
    visible: true
    title: AppInfo.title
    color: QuelmTheme.background
    palette.window: QuelmTheme.background
    palette.windowText: QuelmTheme.text
    palette.highlight: QuelmTheme.primary

    // Urdu and Arabic mirror the layouts; the views that keep a direction of time say so.
    Item {
        id: frame
        anchors.fill: parent
        focus: true
        LayoutMirroring.enabled: Language.rightToLeft
        LayoutMirroring.childrenInherit: true

        StackView {
            id: stack
            anchors.fill: parent
            focus: true

            pushEnter: Transition { NumberAnimation { property: "opacity"; from: 0; to: 1; duration: QuelmTheme.themeAnimationMs } }
            pushExit: Transition { NumberAnimation { property: "opacity"; from: 1; to: 0; duration: QuelmTheme.themeAnimationMs } }
            popEnter: Transition { NumberAnimation { property: "opacity"; from: 0; to: 1; duration: QuelmTheme.themeAnimationMs } }
            popExit: Transition { NumberAnimation { property: "opacity"; from: 1; to: 0; duration: QuelmTheme.themeAnimationMs } }
            replaceEnter: Transition { NumberAnimation { property: "opacity"; from: 0; to: 1; duration: QuelmTheme.themeAnimationMs } }
            replaceExit: Transition { NumberAnimation { property: "opacity"; from: 1; to: 0; duration: QuelmTheme.themeAnimationMs } }
        }

        // Follows the navigator: every stack change arrives as one of these signals.
        Connections {
            target: Navigator
            function onScreenPushed(screen) {
                stack.push(screen.qmlView, { "vm": screen })
            }
            function onScreenReplaced(index, screen) {
                if (index >= stack.depth)
                    stack.push(screen.qmlView, { "vm": screen })
                else if (index === 0)
                    stack.replace(null, screen.qmlView, { "vm": screen })
                else
                    stack.replace(stack.get(index), screen.qmlView, { "vm": screen })
            }
            function onScreensRemoved(depth) {
                if (depth === 0)
                    stack.clear()
                else if (depth < stack.depth)
                    stack.pop(stack.get(depth - 1))
            }
        }

        MessageBar {
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 18
            width: Math.min(parent.width - 32, 640)
        }
    }

    BottomSheet {
        objectName: "bottomSheet"
        width: window.width
    }

    TextPrompt {}
}
