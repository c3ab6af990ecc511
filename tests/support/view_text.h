#pragma once

// Provider text in the views: a name as a hostile provider writes it, and the text items that
// show it, for the view tests to check that markup is drawn as typed.

#include "support/test_http_server.h"

#include <QBuffer>
#include <QImage>
#include <QQuickItem>

#include <functional>

namespace tiravond::test {

// Where the picture named inside a marked-up name lives; nothing may ever ask for it.
inline const QString kTrackerPath = QStringLiteral("/tracker.png");

// Bold, coloured and with a picture from `server`: rich text would draw all three.
inline QString markedUp(const TestHttpServer &server, const QString &label)
{
    return QStringLiteral("<b>%1</b> <font color=\"red\">red</font> <img src=\"%2\">")
        .arg(label, server.url(kTrackerPath).toString());
}

// A small real PNG, so a logo route loads without a warning.
inline TestReply pngReply()
{
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    TestReply reply;
    reply.body = buffer.data();
    reply.headers.emplaceBack("Content-Type", "image/png");
    return reply;
}

// Every text item under `root` whose text holds `part`, shown or not.
inline QList<QQuickItem *> textItemsHolding(QQuickItem *root, const QString &part)
{
    QList<QQuickItem *> found;
    std::function<void(QQuickItem *)> walk = [&](QQuickItem *item) {
        if (item->inherits("QQuickText") && item->property("text").toString().contains(part))
            found << item;
        for (QQuickItem *child : item->childItems())
            walk(child);
    };
    walk(root);
    return found;
}

// The texts of those of `items` that are not laid out as plain text, for a failure message.
inline QStringList notPlain(const QList<QQuickItem *> &items)
{
    QStringList texts;
    for (QQuickItem *item : items) {
        if (item->property("textFormat").toInt() != Qt::PlainText)
            texts << item->objectName() + QLatin1Char('=') + item->property("text").toString();
    }
    return texts;
}

// How many of `items` are drawn (shown, as their parents are) with exactly `raw`.
inline int showing(const QList<QQuickItem *> &items, const QString &raw)
{
    int count = 0;
    for (QQuickItem *item : items) {
        if (item->isVisible() && item->property("text").toString() == raw)
            ++count;
    }
    return count;
}

} // namespace tiravond::test
