import QtQuick

// The series section: laid out like the movie section.
SectionBrowser {
    itemSearch: true
    rowSpacing: 20
    columnSpacing: 28
    tileAspect: 0.7
}
