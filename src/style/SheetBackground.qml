import QtQuick

// The white panel of a sheet rising from the bottom: rounded at the top only.
Rectangle {
    color: "white"
    radius: 22
    Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: parent.radius; color: "white" }
}
