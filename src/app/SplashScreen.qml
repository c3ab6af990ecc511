import QtQuick
import Tiravond.App
import Tiravond.Style

// The logo fading in while the saved session is looked for. Takes no input.
Item {
    id: page
    property SplashScreen vm

    BrandLogo {
        id: logo
        objectName: "splashLogo"
        logoWidth: 340
        anchors.centerIn: parent
        opacity: 0
        NumberAnimation on opacity { from: 0; to: 1; duration: 1300; easing.type: Easing.OutCubic }
    }
}
