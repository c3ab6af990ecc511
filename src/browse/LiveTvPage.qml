import QtQuick

// The live section: one search field, channel tiles 1.05 times as wide as high.
SectionBrowser {
    itemSearch: false
    rowSpacing: 18
    columnSpacing: 18
    tileAspect: 1.05
}
