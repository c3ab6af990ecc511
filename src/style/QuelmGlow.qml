import QtQuick
import Tiravond.Style

// The shared shadow of focusable cards, rows and buttons. It goes under the item it shadows,
// declared just before it and filling it: QuelmGlow { anchors.fill: face; focused: ... }.
// Each look (at rest, focused) is a picture made once by the glow provider and drawn as a
// nine-patch (its middle left out under an opaque item), so nothing is recomputed while a list
// moves, no layer is rendered per item and no shader is built at run time (a built shader goes
// to a cache file, which a full disk leaves torn). Taking the focus cross-fades the two pictures.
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
    // The middle of the glow lies under the item and is not drawn, which saves filling the
    // item's area once more every frame; false under an item that is not opaque.
    property bool hollow: true

    // 0 at rest, 1 focused; each picture is asked for only while it shows.
    property real focusLevel: focused ? 1 : 0
    Behavior on focusLevel { NumberAnimation { duration: QuelmTheme.focusAnimationMs } }

    visible: width > 0 && height > 0

    // The geometry of a rectangular glow of this blur and spread around an item of this size,
    // worked out in one go so that a picture and its pieces always agree.
    function lookGeometry(width, height, cornerRadius, blur, spread, offset, color, wanted) {
        const reachOut = blur / 2
        const corner = Math.max(0, Math.min(cornerRadius + reachOut, Math.min(width, height) / 2 + reachOut))
        const margin = reachOut + corner
        const fullWidth = width + 2 * margin
        const fullHeight = height + 2 * margin
        const inverseSpread = 1 - spread
        const reach = inverseSpread * inverseSpread * reachOut + 2 * corner
        // Wide enough for a nine-patch: corners of `patch` pixels and a flat middle.
        const patch = Math.ceil(reach)
        const nineAcross = fullWidth >= 2 * patch + 2
        const nineDown = fullHeight >= 2 * patch + 2
        const pictureWidth = nineAcross ? 2 * patch + 2 : Math.max(1, Math.round(fullWidth))
        const pictureHeight = nineDown ? 2 * patch + 2 : Math.max(1, Math.round(fullHeight))
        const picture = wanted && width > 0 && height > 0
            ? GlowPictures.address(pictureWidth, pictureHeight, reach, spread / 2, color) : ""
        // The flat middle lies under the item, at least its corner radius inside its edges.
        const framed = glow.hollow && nineAcross && nineDown
        const p = patch
        const inner = fullWidth - 2 * p
        const innerDown = fullHeight - 2 * p
        // The edges only as far as the item's own edges (the corners stay whole, for the
        // item's round corners): the rest is under the item.
        const top = Math.min(p, Math.max(1, Math.ceil(margin - offset)))
        const bottom = Math.min(p, Math.max(1, Math.ceil(margin + offset)))
        const side = Math.min(p, Math.max(1, Math.ceil(margin)))
        // The eight pieces without the middle: where each goes and what it is cut from.
        const pieces = !framed || picture === "" ? [] : [
            [0, 0, p, p, 0, 0, p, p], [p, 0, inner, top, p, 0, 2, top], [p + inner, 0, p, p, p + 2, 0, p, p],
            [0, p, side, innerDown, 0, p, side, 2],
            [fullWidth - side, p, side, innerDown, 2 * p + 2 - side, p, side, 2],
            [0, p + innerDown, p, p, 0, p + 2, p, p],
            [p, fullHeight - bottom, inner, bottom, p, 2 * p + 2 - bottom, 2, bottom],
            [p + inner, p + innerDown, p, p, p + 2, p + 2, p, p]
        ].map(piece => ({ x: piece[0], y: piece[1], width: piece[2], height: piece[3],
                          address: picture + "/" + piece.slice(4).join(",") }))
        return { margin: margin, fullWidth: fullWidth, fullHeight: fullHeight, patch: patch,
                 nineAcross: nineAcross, nineDown: nineDown, picture: framed ? "" : picture, pieces: pieces }
    }

    component Look: Item {
        id: look
        property real lookOffset
        property real lookBlur
        property color lookColor
        property real lookSpread
        property bool wanted
        readonly property var shape: glow.lookGeometry(glow.width, glow.height, glow.cornerRadius, lookBlur,
                                                       lookSpread, lookOffset, lookColor, wanted)

        x: -shape.margin
        y: lookOffset - shape.margin
        width: shape.fullWidth
        height: shape.fullHeight

        BorderImage {
            anchors.fill: parent
            visible: source != ""
            border.left: look.shape.nineAcross ? look.shape.patch : 0
            border.right: look.shape.nineAcross ? look.shape.patch : 0
            border.top: look.shape.nineDown ? look.shape.patch : 0
            border.bottom: look.shape.nineDown ? look.shape.patch : 0
            smooth: true
            cache: true
            source: look.shape.picture
        }

        Repeater {
            model: look.shape.pieces
            Image {
                required property var modelData
                x: modelData.x
                y: modelData.y
                width: modelData.width
                height: modelData.height
                smooth: true
                cache: true
                source: modelData.address
            }
        }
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
