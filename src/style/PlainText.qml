import QtQuick

// The one text element of the views. Provider and guide strings are never read as markup:
// a name holding "<b>", "<font>" or "<img src=...>" is drawn as typed, and nothing it names is
// fetched. The views' own texts use it too, so no text element is left to the default, which
// lays out anything that looks like a tag as rich text.
Text {
    textFormat: Text.PlainText
}
