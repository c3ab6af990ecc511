import QtQuick
import Qt5Compat.GraphicalEffects

// The shared shadow of focusable cards, rows and buttons: layer.effect: QuelmGlow { focused: ... }.
// A rectangular glow whose shader ships compiled, drawn under the layer's picture. The blur
// effects (DropShadow and the like) build their shaders at run time into cache files, which a
// full disk leaves torn, and a torn one brings the window down at every start.
Item {
    id: glow

    property bool focused: false
    // The corners of the item whose layer this draws.
    property real cornerRadius: 18
    property real offset: 7
    property real blur: focused ? 22 : 14
    property color color: focused ? QuelmTheme.focusGlow : QuelmTheme.softShadow
    property real spread: focused ? 0.05 : 0
    // The layer's picture (the layer's sampler name is "source").
    property variant source

    RectangularGlow {
        x: 0
        y: glow.offset
        width: glow.width
        height: glow.height
        glowRadius: glow.blur / 2
        spread: glow.spread
        cornerRadius: glow.cornerRadius + glowRadius
        color: glow.color

        Behavior on glowRadius { NumberAnimation { duration: QuelmTheme.focusAnimationMs } }
        Behavior on color { ColorAnimation { duration: QuelmTheme.focusAnimationMs } }
    }

    // Qt Quick's own shader, compiled in: it draws the source as it is.
    ShaderEffect {
        anchors.fill: parent
        property variant source: glow.source
    }
}
