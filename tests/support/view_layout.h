#pragma once

// Text that the window does not show whole: cut by the window's edge, by a clipping ancestor or
// by its own box, or drawn over another text. The view tests run it over every screen, in a
// left-to-right and a right-to-left language.

#include <QQuickItem>
#include <QQuickWindow>
#include <QRectF>
#include <QStringList>

#include <functional>

namespace tiravond::test {

namespace detail {
inline bool drawn(const QQuickItem *item)
{
    for (const QQuickItem *at = item; at; at = at->parentItem()) {
        if (!at->isVisible() || at->opacity() < 0.01)
            return false;
    }
    return true;
}

// The text's drawn box in the window: its own box, narrowed to the painted text where the text
// is smaller (alignment puts it anywhere inside), widened where the text runs out of it.
inline QRectF paintedRect(const QQuickItem *text)
{
    const qreal w = text->property("contentWidth").toReal();
    const qreal h = text->property("contentHeight").toReal();
    const int hAlign = text->property("effectiveHorizontalAlignment").toInt();
    const int vAlign = text->property("verticalAlignment").toInt();
    qreal x = 0;
    if (hAlign & Qt::AlignRight)
        x = text->width() - w;
    else if (hAlign & Qt::AlignHCenter)
        x = (text->width() - w) / 2;
    qreal y = 0;
    if (vAlign & Qt::AlignBottom)
        y = text->height() - h;
    else if (vAlign & Qt::AlignVCenter)
        y = (text->height() - h) / 2;
    return text->mapRectToScene(QRectF(x, y, w, h));
}

inline QString describe(const QQuickItem *text)
{
    return QStringLiteral("\"%1\" (%2)").arg(text->property("text").toString(), text->objectName());
}

inline bool isAncestor(const QQuickItem *maybe, const QQuickItem *of)
{
    for (const QQuickItem *at = of->parentItem(); at; at = at->parentItem()) {
        if (at == maybe)
            return true;
    }
    return false;
}
} // namespace detail

// The faults of the drawn, non-empty text items under `root`. Elided text of a provider's name
// is allowed where `allowElided` says so (a title too long for its card); our own texts are
// expected whole.
inline QStringList textLayoutFaults(QQuickWindow *window, QQuickItem *root,
                                    const std::function<bool(const QQuickItem *)> &allowElided = {})
{
    using namespace detail;
    QList<QQuickItem *> texts;
    std::function<void(QQuickItem *)> walk = [&](QQuickItem *item) {
        if ((item->inherits("QQuickText") || item->inherits("QQuickTextInput")) && drawn(item)
            && !item->property("text").toString().trimmed().isEmpty())
            texts << item;
        for (QQuickItem *child : item->childItems())
            walk(child);
    };
    walk(root);

    const QRectF windowRect(0, 0, window->width(), window->height());
    QStringList faults;
    for (QQuickItem *text : texts) {
        const QRectF painted = paintedRect(text);
        if (!windowRect.adjusted(-0.5, -0.5, 0.5, 0.5).contains(painted))
            faults << describe(text) + QStringLiteral(" runs out of the window");
        if (text->property("truncated").toBool() && !(allowElided && allowElided(text)))
            faults << describe(text) + QStringLiteral(" is cut short");
        const bool inputText = text->inherits("QQuickTextInput");
        if (!inputText && (painted.width() > text->width() + 1 || painted.height() > text->height() + 1)
            && text->property("elide").toInt() == Qt::ElideNone && text->property("wrapMode").toInt() == 0
            && text->clip())
            faults << describe(text) + QStringLiteral(" is clipped by its own box");
        for (const QQuickItem *at = text->parentItem(); at; at = at->parentItem()) {
            if (at->clip() && at->width() > 0 && at->height() > 0
                && !at->mapRectToScene(at->boundingRect()).adjusted(-1, -1, 1, 1).contains(painted)
                && !at->inherits("QQuickFlickable") && !(at->parentItem() && at->parentItem()->inherits("QQuickFlickable"))) {
                faults << describe(text) + QStringLiteral(" is cut by a clipping parent");
                break;
            }
        }
    }
    for (int i = 0; i < texts.size(); ++i) {
        for (int j = i + 1; j < texts.size(); ++j) {
            if (isAncestor(texts[i], texts[j]) || isAncestor(texts[j], texts[i]))
                continue;
            const QRectF overlap = paintedRect(texts[i]).intersected(paintedRect(texts[j]));
            if (overlap.width() > 1 && overlap.height() > 1)
                faults << describe(texts[i]) + QStringLiteral(" overlaps ") + describe(texts[j]);
        }
    }
    return faults;
}

} // namespace tiravond::test
