import QtQuick

// The movie section: category and item searches, posters 0.7 times as wide as high.
SectionBrowser {
    itemSearch: true
    rowSpacing: 20
    columnSpacing: 28
    tileAspect: 0.7
}
