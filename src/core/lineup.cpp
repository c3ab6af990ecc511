/*
 * Applies a customer's own category order and hidden entries to a catalog, and keeps those choices
 * per account in a key-value store. CustomerLineup holds the choices in memory: load() fills them
 * from JSON, and the change methods edit one section and store it through _save(), which writes
 * all sections as one value and then emits changed(). filterFor() turns a section's hidden entries
 * into a LineupFilter, which resolves them once to group flags and sorted row numbers, so that
 * testing a row stays cheap. A filter is a snapshot: later changes do not reach it, and a raised
 * revision() tells that a new one is needed.
 */
#include "core/lineup.h"

#include "core/category_ordering.h"
#include "core/errors.h"
#include "core/secure_profile_store.h"

#include <QCryptographicHash>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>

#include <string>
#include <unordered_set>

#include <algorithm>

namespace tiravond {

namespace {

// Blank and missing names share the key kUncategorized. Rows and loose items both go through here,
// so " Sport " and "Sport" count as one category in either case.
QString trimmedKey(const QString &name)
{
    const QString trimmed = name.trimmed();
    return trimmed.isEmpty() ? kUncategorized : trimmed;
}

} // namespace

// When both sides have an id, the id alone decides: a ref {"5", "Sport"} does not match id "7"
// with the name "Sport". The name counts only when one of the ids is empty.
bool _matchesRef(const QList<LineupRef> &refs, const QString &id, const QString &name)
{
    return std::any_of(refs.cbegin(), refs.cend(), [&](const LineupRef &ref) {
        if (!ref.id.isEmpty() && !id.isEmpty())
            return ref.id == id;
        return ref.name == name;
    });
}

// The result holds each entry of `standard` exactly once. With the standard News, Sport, Kids and
// the order Kids, Gone, News, the refs give Kids and News, Gone matches nothing, and the last loop
// adds Sport: Kids, News, Sport.
QStringList _customerOrder(const QStringList &standard, const QStringList &standardIds, const QList<LineupRef> &order)
{
    if (order.isEmpty())
        return standard;
    QHash<QString, qsizetype> byName;
    QHash<QString, qsizetype> byId;
    byName.reserve(standard.size());
    for (qsizetype i = 0; i < standard.size(); ++i) {
        // A name that occurs twice maps to its last position; the earlier one is still added by
        // the closing loop.
        byName.insert(standard.at(i), i);
        // The bounds check lets `standardIds` be empty or shorter than `standard`; such categories
        // are found by name only.
        if (i < standardIds.size() && !standardIds.at(i).isEmpty())
            byId.insert(standardIds.at(i), i);
    }
    std::vector<bool> placed(std::size_t(standard.size()), false);
    QStringList result;
    result.reserve(standard.size());
    for (const LineupRef &ref : order) {
        // The id names the category across renamings; the name finds it when the provider
        // numbered its categories anew.
        qsizetype at = -1;
        if (!ref.id.isEmpty())
            at = byId.value(ref.id, -1);
        if (at < 0)
            at = byName.value(ref.name, -1);
        // Two refs can lead to the same category, one by id and one by name. The first places it,
        // and the later one is passed over.
        if (at < 0 || placed[std::size_t(at)])
            continue;
        placed[std::size_t(at)] = true;
        result.append(standard.at(at));
    }
    for (qsizetype i = 0; i < standard.size(); ++i) {
        if (!placed[std::size_t(i)])
            result.append(standard.at(i));
    }
    return result;
}

// --- filter

LineupFilter::LineupFilter(CatalogPtr catalog, const QStringList &excludedCategories,
                           const QList<LineupRef> &excludedItems)
    : m_catalog(std::move(catalog))
    , m_categories(excludedCategories.cbegin(), excludedCategories.cend())
    , m_items(excludedItems)
{
    m_empty = m_categories.isEmpty() && m_items.isEmpty();
    // Without a catalog there are no rows to resolve; the category names and item refs kept above
    // are enough for hides() and hidesCategory().
    if (m_empty || !m_catalog)
        return;
    const QStringList &groups = m_catalog->groups();
    // One flag per group of the catalog, so that hidesRow() needs an index lookup instead of
    // comparing names for each row.
    m_hiddenGroup.assign(std::size_t(groups.size()), false);
    if (!m_categories.isEmpty()) {
        for (qsizetype g = 0; g < groups.size(); ++g)
            m_hiddenGroup[std::size_t(g)] = m_categories.contains(trimmedKey(groups.at(g)));
        m_hiddenNoGroup = m_categories.contains(kUncategorized);
    }
    if (!m_items.isEmpty()) {
        std::unordered_set<std::string> names;
        // An id the catalog still knows settles the ref, and its name is then ignored. Only refs
        // whose id is not found are looked up by name, which takes one pass over the whole catalog
        // and hides every row with that name.
        for (const LineupRef &item : std::as_const(m_items)) {
            const QByteArray id = item.id.toUtf8();
            const CompactCatalog::Row row = m_catalog->find(std::string_view(id.constData(), std::size_t(id.size())));
            if (row != CompactCatalog::kNoRow)
                m_hiddenRows.push_back(row);
            else if (!item.name.isEmpty())
                names.insert(item.name.toStdString()); // renumbered: found by its name below
        }
        if (!names.empty()) {
            for (CompactCatalog::Row row = 0; row < m_catalog->size(); ++row) {
                if (names.contains(std::string(m_catalog->nameUtf8(row))))
                    m_hiddenRows.push_back(row);
            }
        }
        // hidesRow() searches this list by bisection, so it must be sorted. A row found both by id
        // and by name may stand in it twice, which does not matter for a test of presence.
        std::sort(m_hiddenRows.begin(), m_hiddenRows.end());
    }
}

// The row must belong to this filter's catalog, because both the group flags and the hidden rows
// are numbered by it.
bool LineupFilter::hidesRow(CompactCatalog::Row row) const
{
    if (m_empty)
        return false;
    const std::uint32_t group = m_catalog->groupOf(row);
    if (group == CompactCatalog::kNoGroup ? m_hiddenNoGroup : m_hiddenGroup[group])
        return true;
    return !m_hiddenRows.empty() && std::binary_search(m_hiddenRows.cbegin(), m_hiddenRows.cend(), row);
}

// For items that carry no row number. The category is compared by its trimmed name, with an absent
// group read as kUncategorized, and the item itself by id alone.
bool LineupFilter::hides(const IptvItem &item) const
{
    if (m_empty)
        return false;
    if (!m_categories.isEmpty() && m_categories.contains(trimmedKey(item.group.value_or(QString()))))
        return true;
    return std::any_of(m_items.cbegin(), m_items.cend(), [&item](const LineupRef &ref) { return ref.id == item.id; });
}

CatalogRows LineupFilter::filter(const CatalogRows &rows) const
{
    // Row numbers mean something only within their own catalog, so rows of another one are handed
    // back untouched.
    if (m_empty || !rows.rows || rows.catalog != m_catalog)
        return rows;
    auto kept = std::make_shared<std::vector<CompactCatalog::Row>>();
    kept->reserve(rows.rows->size());
    for (const CompactCatalog::Row row : *rows.rows) {
        if (!hidesRow(row))
            kept->push_back(row);
    }
    // Returning the original keeps the shared vector in use and drops the equal copy.
    if (kept->size() == rows.rows->size())
        return rows;
    return CatalogRows{rows.catalog, std::move(kept)};
}

QList<IptvItem> LineupFilter::filter(QList<IptvItem> items) const
{
    if (!m_empty)
        items.removeIf([this](const IptvItem &item) { return hides(item); });
    return items;
}

// --- the account's arrangement

CustomerLineup::CustomerLineup(SecureProfileStore *store, IptvProfile account, QObject *parent)
    : QObject(parent)
    , m_store(store)
    , m_account(std::move(account))
{
}

// A section without choices yields one shared empty object, so reading never adds to the map. The
// reference points into m_sections, which load() may replace, so it should not be held across a
// load.
const SectionLineup &CustomerLineup::section(MediaKind kind) const
{
    static const SectionLineup none;
    const auto found = m_sections.find(kind);
    return found == m_sections.end() ? none : found->second;
}

// The line break between address and user name keeps pairs such as "ab", "c" and "a", "bc" apart.
// The password takes no part, so the arrangement survives a new password. Changing the input, the
// prefix or the length of 32 hex digits would make stored arrangements unfindable.
QString CustomerLineup::storeKey(const IptvProfile &account)
{
    // Store keys are not sealed: they carry a digest of the account, never its user name.
    const QByteArray identity = account.serverUrl.toUtf8() + '\n' + account.username.toUtf8();
    return QString::fromLatin1(kKeyPrefix)
        + QString::fromLatin1(QCryptographicHash::hash(identity, QCryptographicHash::Sha256).toHex().left(32));
}

QCoro::Task<void> CustomerLineup::load()
{
    // The object may be destroyed while the read is suspended, so no member is touched after the
    // wait until this pointer has been checked.
    QPointer<CustomerLineup> self(this);
    std::optional<QString> stored;
    try {
        if (m_store)
            stored = co_await m_store->keyValueStore()->read(storeKey(m_account));
    } catch (const Failure &) {
        // Unreadable: the standard arrangement shows; the value stays for a later start.
    }
    if (!self)
        co_return;
    if (stored)
        m_sections = fromJson(stored->toUtf8());
    // Set after a failed or empty read too: loaded() means that the attempt is over, not that
    // something was found. The signal goes out for all three sections for the same reason.
    m_loaded = true;
    ++m_revision;
    for (MediaKind kind : {MediaKind::live, MediaKind::movie, MediaKind::series})
        emit changed(int(kind));
}

// The revision rises before the write and the signal follows it, so a write that throws reaches
// the caller without changed() being emitted. Without a store the change lives in memory only.
QCoro::Task<void> CustomerLineup::_save(MediaKind kind)
{
    ++m_revision;
    if (m_store)
        co_await m_store->keyValueStore()->write(storeKey(m_account), QString::fromUtf8(toJson(m_sections)));
    emit changed(int(kind));
}

QCoro::Task<void> CustomerLineup::hideCategory(MediaKind kind, QString name)
{
    SectionLineup &lineup = m_sections[kind];
    // The empty id makes _matchesRef() compare names alone. Hiding a category twice adds no second
    // entry, though the section is saved again.
    if (!_matchesRef(lineup.hiddenCategories, {}, name))
        lineup.hiddenCategories.append(LineupRef{{}, name});
    co_await _save(kind);
}

QCoro::Task<void> CustomerLineup::hideItem(MediaKind kind, IptvItem item)
{
    SectionLineup &lineup = m_sections[kind];
    if (std::none_of(lineup.hiddenItems.cbegin(), lineup.hiddenItems.cend(),
                     [&item](const LineupRef &ref) { return ref.id == item.id; }))
        lineup.hiddenItems.append(LineupRef{item.id, item.name});
    co_await _save(kind);
}

QCoro::Task<void> CustomerLineup::unhideCategory(MediaKind kind, QString name)
{
    m_sections[kind].hiddenCategories.removeIf([&name](const LineupRef &ref) { return ref.name == name; });
    co_await _save(kind);
}

QCoro::Task<void> CustomerLineup::unhideItem(MediaKind kind, QString id)
{
    m_sections[kind].hiddenItems.removeIf([&id](const LineupRef &ref) { return ref.id == id; });
    co_await _save(kind);
}

QCoro::Task<void> CustomerLineup::moveCategory(MediaKind kind, QStringList shown, int from, int to)
{
    // QList::move() needs both positions to be valid. A move that changes nothing returns before
    // anything is written or signalled.
    if (from < 0 || from >= shown.size() || to < 0 || to >= shown.size() || from == to)
        co_return;
    // With A, B, C, D shown, moving 0 to 2 gives B, C, A, D. If the stored order was D, X, A and X
    // is not listed, X is added behind them: B, C, A, D, X.
    shown.move(from, to);
    SectionLineup &lineup = m_sections[kind];
    QList<LineupRef> order;
    order.reserve(shown.size());
    for (const QString &name : std::as_const(shown))
        order.append(LineupRef{{}, name});
    // Categories the customer placed that the page does not list now (hidden, or missing
    // from this refresh) keep their places after the shown ones.
    for (const LineupRef &ref : std::as_const(lineup.order)) {
        if (!shown.contains(ref.name))
            order.append(ref);
    }
    lineup.order = std::move(order);
    co_await _save(kind);
}

// Hidden entries stay; an empty order makes _customerOrder() return the standard one.
QCoro::Task<void> CustomerLineup::resetOrder(MediaKind kind)
{
    m_sections[kind].order.clear();
    co_await _save(kind);
}

QCoro::Task<void> CustomerLineup::setSection(MediaKind kind, SectionLineup lineup)
{
    m_sections[kind] = std::move(lineup);
    co_await _save(kind);
}

LineupFilter CustomerLineup::filterFor(const CatalogPtr &catalog) const
{
    if (!catalog)
        return {};
    const SectionLineup &lineup = section(catalog->kind());
    // The default filter is empty(), so its tests return at once and its filter() calls hand their
    // input back.
    if (lineup.hiddenCategories.isEmpty() && lineup.hiddenItems.isEmpty())
        return {};
    QStringList names;
    names.reserve(lineup.hiddenCategories.size());
    for (const LineupRef &ref : lineup.hiddenCategories)
        names.append(ref.name);
    return LineupFilter(catalog, names, lineup.hiddenItems);
}

// --- stored form

namespace {

QJsonArray refsToJson(const QList<LineupRef> &refs)
{
    QJsonArray array;
    for (const LineupRef &ref : refs) {
        QJsonObject object{{QStringLiteral("name"), ref.name}};
        // An empty id is left out; refsFromJson() reads the missing key back as an empty string,
        // so the ref comes back equal.
        if (!ref.id.isEmpty())
            object.insert(QStringLiteral("id"), ref.id);
        array.append(object);
    }
    return array;
}

QList<LineupRef> refsFromJson(const QJsonValue &value)
{
    QList<LineupRef> refs;
    for (const QJsonValue &entry : value.toArray()) {
        const QJsonObject object = entry.toObject();
        const QString name = object.value(QStringLiteral("name")).toString();
        const QString id = object.value(QStringLiteral("id")).toString();
        // Entries that are no objects, or have neither id nor name, could match nothing useful and
        // are dropped.
        if (!name.isEmpty() || !id.isEmpty())
            refs.append(LineupRef{id, name});
    }
    return refs;
}

} // namespace

// Sections without choices are left out. One with only the category Kids hidden becomes
// {"hidden":[{"name":"Kids"}],"hiddenItems":[],"order":[]}. fromJson() must use the same key
// names.
QByteArray CustomerLineup::toJson(const std::map<MediaKind, SectionLineup> &sections)
{
    QJsonObject root;
    for (const auto &[kind, lineup] : sections) {
        if (lineup.empty())
            continue;
        root.insert(mediaKindName(kind), QJsonObject{{QStringLiteral("order"), refsToJson(lineup.order)},
                                                     {QStringLiteral("hidden"), refsToJson(lineup.hiddenCategories)},
                                                     {QStringLiteral("hiddenItems"), refsToJson(lineup.hiddenItems)}});
    }
    return QJsonDocument(root).toJson(QJsonDocument::Compact);
}

std::map<MediaKind, SectionLineup> CustomerLineup::fromJson(const QByteArray &json)
{
    std::map<MediaKind, SectionLineup> sections;
    // Malformed JSON gives a null document and so an empty object: the result is an empty map, not
    // an error.
    const QJsonObject root = QJsonDocument::fromJson(json).object();
    for (MediaKind kind : {MediaKind::live, MediaKind::movie, MediaKind::series}) {
        const QJsonObject object = root.value(mediaKindName(kind)).toObject();
        if (object.isEmpty())
            continue;
        SectionLineup lineup;
        lineup.order = refsFromJson(object.value(QStringLiteral("order")));
        lineup.hiddenCategories = refsFromJson(object.value(QStringLiteral("hidden")));
        lineup.hiddenItems = refsFromJson(object.value(QStringLiteral("hiddenItems")));
        sections[kind] = std::move(lineup);
    }
    return sections;
}

} // namespace tiravond
