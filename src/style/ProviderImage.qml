import QtQuick

// A provider's picture (a channel logo, a poster), by its address. It is fetched by the
// application's provider image loader, which takes web addresses alone and bounds each picture
// in bytes and time; the engine's own network access is closed, so a plain Image loads none.
Image {
    // The provider's address of the picture; "" for none.
    property string address
    // Above 0, the picture comes cut to the sourceSize (both sides set), filling it as
    // PreserveAspectCrop would, with its corners rounded: drawn as it is, it needs no mask.
    property real cornerRadius: 0
    // With round corners: the height of a shade painted in at the bottom, fading from clear to
    // 70 % black, for a name written over it.
    property int shadeHeight: 0
    // With round corners: a line along the picture's edge, inside it (none when 0).
    property real outlineWidth: 0
    property color outlineColor: "transparent"

    function hex(channel) { return ("0" + Math.round(channel * 255).toString(16)).slice(-2) }

    source: address === "" ? ""
          : cornerRadius > 0 ? "image://provider/rounded/" + cornerRadius + "," + shadeHeight + "," + outlineWidth
                               + "," + hex(outlineColor.a) + hex(outlineColor.r) + hex(outlineColor.g)
                               + hex(outlineColor.b) + "/" + encodeURIComponent(address)
          : "image://provider/" + encodeURIComponent(address)
    asynchronous: true
}
