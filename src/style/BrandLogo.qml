import QtQuick

// The brand logo at a given width (splash 340, sign-in 360, home header 220).
Item {
    property real logoWidth: 340

    implicitWidth: logoWidth
    implicitHeight: image.sourceSize.width > 0 ? logoWidth * image.sourceSize.height / image.sourceSize.width : 0
    width: implicitWidth
    height: implicitHeight

    Image {
        id: image
        anchors.fill: parent
        source: "qrc:/Tiravond/Style/assets/brand/tiravond_tv_logo.png"
        fillMode: Image.PreserveAspectFit
        smooth: true
        mipmap: true
    }
}
