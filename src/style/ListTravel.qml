pragma Singleton
import QtQuick

// Fast travel in long lists and grids: Page Up and Page Down move the current entry a screen
// at a time (a grid keeps its column), Home and End go to the ends.
QtObject {
    // `perRow` is the number of columns of a grid (1 for a list). True when the key was one
    // of the four and the view moved.
    function handle(view, event, perRow) {
        if (event.modifiers !== Qt.NoModifier && event.modifiers !== Qt.KeypadModifier)
            return false
        if (!view || view.count === 0)
            return false
        const step = Math.max(1, perRow || 1)
        let rowHeight = view.cellHeight
        if (rowHeight === undefined)
            rowHeight = (view.currentItem ? view.currentItem.height : 40) + (view.spacing || 0)
        const page = Math.max(1, Math.floor(view.height / Math.max(1, rowHeight))) * step
        const from = view.currentIndex < 0 ? 0 : view.currentIndex
        let index = from
        switch (event.key) {
        case Qt.Key_PageDown: index = Math.min(view.count - 1, from + page); break
        case Qt.Key_PageUp: index = Math.max(0, from - page); break
        case Qt.Key_Home: index = 0; break
        case Qt.Key_End: index = view.count - 1; break
        default: return false
        }
        view.currentIndex = index
        view.positionViewAtIndex(index, ListView.Contain)
        return true
    }
}
