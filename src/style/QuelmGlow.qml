import QtQuick
import Tiravond.Style

// The shared shadow of focusable cards, rows and buttons. It goes under the item it shadows,
// declared just before it and filling it: QuelmGlow { anchors.fill: face; focused: ... }.
// Each look (at rest, focused) is a picture made once by the glow provider and drawn as a
// nine-patch, so nothing is recomputed while a list moves, no layer is rendered per item and
// no shader is built at run time (a built shader goes to a cache file, which a full disk leaves
// torn). Taking the focus cross-fades the two pictures.
Item {
    id: glow

    property bool focused: false
    // The corners of the item shadowed.
    property real cornerRadius: 18
    // At rest.
    property real offset: 7
    property real blur: 14
    property color color: QuelmTheme.softShadow
    property real spread: 0
    // Focused.
    property real focusedOffset: offset
    property real focusedBlur: 22
    property color focusedColor: QuelmTheme.focusGlow
    property real focusedSpread: 0.05

    // 0 at rest, 1 focused; each picture is asked for only while it shows.
    property real focusLevel: focused ? 1 : 0
    Behavior on focusLevel { NumberAnimation { duration: QuelmTheme.focusAnimationMs } }

    visible: width > 0 && height > 0

    component Look: BorderImage {
        id: look
        property real lookOffset
        property real lookBlur
        property color lookColor
        property real lookSpread
        property bool wanted

        // The geometry of a rectangular glow of this blur and spread around the item.
        readonly property real reachOut: lookBlur / 2
        readonly property real corner: Math.max(0, Math.min(glow.cornerRadius + reachOut,
                                                            Math.min(glow.width, glow.height) / 2 + reachOut))
        readonly property real margin: reachOut + corner
        readonly property real fullWidth: glow.width + 2 * margin
        readonly property real fullHeight: glow.height + 2 * margin
        readonly property real inverseSpread: 1 - lookSpread
        readonly property real reach: inverseSpread * inverseSpread * reachOut + 2 * corner
        // Wide enough for a nine-patch: corners of `patch` pixels and a flat middle.
        readonly property int patch: Math.ceil(reach)
        readonly property bool nineAcross: fullWidth >= 2 * patch + 2
        readonly property bool nineDown: fullHeight >= 2 * patch + 2
        readonly property int pictureWidth: nineAcross ? 2 * patch + 2 : Math.max(1, Math.round(fullWidth))
        readonly property int pictureHeight: nineDown ? 2 * patch + 2 : Math.max(1, Math.round(fullHeight))

        x: -margin
        y: lookOffset - margin
        width: fullWidth
        height: fullHeight
        border.left: nineAcross ? patch : 0
        border.right: nineAcross ? patch : 0
        border.top: nineDown ? patch : 0
        border.bottom: nineDown ? patch : 0
        smooth: true
        cache: true
        source: wanted ? GlowPictures.address(pictureWidth, pictureHeight, reach, lookSpread / 2, lookColor) : ""
    }

    Look {
        opacity: 1 - glow.focusLevel
        wanted: opacity > 0 && glow.visible
        lookOffset: glow.offset
        lookBlur: glow.blur
        lookColor: glow.color
        lookSpread: glow.spread
    }
    Look {
        opacity: glow.focusLevel
        wanted: opacity > 0 && glow.visible
        lookOffset: glow.focusedOffset
        lookBlur: glow.focusedBlur
        lookColor: glow.focusedColor
        lookSpread: glow.focusedSpread
    }
}
