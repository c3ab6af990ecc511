// The customer's arrangement of a section page: hiding, moving and the standard order.

#include "browse/section_page.h"

#include "core/lineup.h"
#include "shell/navigator.h"

namespace tiravond {

// An empty list means the category has no menu. That is the answer for "ALL", the personal lists
// and a name that is not among the arranged provider categories, such as one already hidden.
QList<CardAction> SectionPage::categoryActionsFor(const QString &name) const
{
    QList<CardAction> actions;
    if (!m_services->lineup || name == kAllCategory || personalNames().contains(name)
        || !m_baseCategoryNames.contains(name))
        return actions;
    actions.append({kHideCategoryAction, tr("Hide category"), QStringLiteral("visibility_off")});
    // Moving is left out during a category search because canMoveRow() refuses every row then.
    if (categoryFilter().isEmpty())
        actions.append({kMoveCategoryAction, tr("Move (Up and Down, then Enter)"), QStringLiteral("swap_vert")});
    if (!m_services->lineup->section(m_kind).order.isEmpty())
        actions.append({kStandardOrderAction, tr("Back to the standard order"), QStringLiteral("sort")});
    return actions;
}

QVariantList SectionPage::beginCategoryActions(const QString &name)
{
    m_actionCategory.clear();
    QVariantList rows;
    const QList<CardAction> actions = categoryActionsFor(name);
    if (actions.isEmpty())
        return rows;
    m_actionCategory = name;
    for (const CardAction &action : actions) {
        rows.append(QVariantMap{{QStringLiteral("key"), action.key},
                                {QStringLiteral("text"), action.text},
                                {QStringLiteral("icon"), action.icon}});
    }
    return rows;
}

// The category name is taken out of the member, so one opened menu runs at most one action. What
// the category offers is worked out again, since the list may have changed while the menu was
// open.
void SectionPage::runCategoryAction(const QString &key)
{
    const QString name = std::exchange(m_actionCategory, QString());
    const QList<CardAction> offered = categoryActionsFor(name);
    if (std::none_of(offered.cbegin(), offered.cend(), [&key](const CardAction &action) { return action.key == key; }))
        return;
    const MediaKind kind = m_kind;
    if (key == kHideCategoryAction) {
        startGuarded(_runLineupChange([kind, name](CustomerLineup &lineup) { return lineup.hideCategory(kind, name); }),
                     this, reportOnScreen(m_host, "Hiding a category"));
    } else if (key == kStandardOrderAction) {
        startGuarded(_runLineupChange([kind](CustomerLineup &lineup) { return lineup.resetOrder(kind); }), this,
                     reportOnScreen(m_host, "Going back to the standard order"));
    }
    // kMoveCategoryAction: the view's move mode, which calls moveCategoryRow.
}

bool SectionPage::canMoveRow(int row) const
{
    if (!m_services->lineup || !categoryFilter().isEmpty() || row < 0 || row >= m_categories.count())
        return false;
    const QString &name = m_categories.entries().at(row).name;
    return name != kAllCategory && !personalNames().contains(name) && m_baseCategoryNames.contains(name);
}

void SectionPage::moveCategoryRow(int from, int to)
{
    if (from == to || !canMoveRow(from) || !canMoveRow(to))
        return;
    // Rows of the list and the listed categories differ by the fixed entries above them.
    const qsizetype first = m_baseCategoryNames.indexOf(m_categories.entries().at(from).name);
    // Both positions are looked up by name. With three personal lists and "ALL" on top, row 5 is
    // usually index 1, but a provider category named like a fixed entry has no row and would shift
    // a plain subtraction.
    const qsizetype target = m_baseCategoryNames.indexOf(m_categories.entries().at(to).name);
    if (first < 0 || target < 0)
        return;
    // The list shows the move at once; the store follows.
    QStringList shown = m_baseCategoryNames;
    const MediaKind kind = m_kind;
    // The copy was taken before this move because both indexes refer to the old order. Moving 0 to
    // 2 in A, B, C shows B, C, A here, while the lineup receives A, B, C with 0 and 2.
    m_baseCategoryNames.move(first, target);
    rebuild();
    startGuarded(_runLineupChange([kind, shown, first, target](CustomerLineup &lineup) {
                     return lineup.moveCategory(kind, shown, int(first), int(target));
                 }),
                 this, reportOnScreen(m_host, "Moving a category"));
}

QCoro::Task<void> SectionPage::_runLineupChange(std::function<QCoro::Task<void>(CustomerLineup &)> change)
{
    QPointer<SectionPage> self(this);
    QPointer<CustomerLineup> lineup = m_services->lineup;
    if (!lineup)
        co_return;
    try {
        co_await change(*lineup);
    } catch (const Failure &) {
        if (self && self->alive())
            self->m_host->navigator()->showMessage(tr("The change could not be saved"));
    }
    // This runs after a failure too. The names are derived again from what the lineup holds, which
    // takes back a move that moveCategoryRow() showed early but that was not kept.
    if (self && self->alive()) {
        self->applyLineup();
        self->rebuild();
    }
}

} // namespace tiravond
