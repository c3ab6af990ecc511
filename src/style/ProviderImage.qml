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

    source: address === "" ? ""
          : cornerRadius > 0 ? "image://provider/rounded/" + cornerRadius + "/" + encodeURIComponent(address)
          : "image://provider/" + encodeURIComponent(address)
    asynchronous: true
}
