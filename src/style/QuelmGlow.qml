import QtQuick
import Qt5Compat.GraphicalEffects

// The shared shadow of focusable cards and rows: layer.effect: QuelmGlow { focused: ... }
DropShadow {
    property bool focused: false

    horizontalOffset: 0
    verticalOffset: 7
    color: focused ? QuelmTheme.focusGlow : QuelmTheme.softShadow
    spread: focused ? 0.05 : 0
    radius: focused ? 22 : 14
    samples: 1 + radius * 2
    transparentBorder: true

    Behavior on radius { NumberAnimation { duration: QuelmTheme.focusAnimationMs } }
    Behavior on color { ColorAnimation { duration: QuelmTheme.focusAnimationMs } }
}
