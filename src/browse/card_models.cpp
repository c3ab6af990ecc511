/*
 * Feeds the category list and the card grid of a section page to their views, and signals changes
 * narrowly so that delegates and focus stay where they can. Both models work alike: update
 * receives the complete new state, compares it with the kept one and signals moved, inserted or
 * removed rows, changed roles or, for categories, a reset; data then answers from the kept state.
 * Grid rows come either from a shared catalog or from a plain item list, which is why the
 * accessors branch on fromCatalog. Downloads arrive as a snapshot from unfinishedDownloads, keyed
 * by the same function that downloadFor uses to look a row up.
 */
#include "browse/card_models.h"

#include <algorithm>
#include <cctype>

#include "core/category_ordering.h"
#include "core/episode_title.h"
#include "core/downloads/download_manager_p.h"

#include <algorithm>
#include <cmath>

namespace tiravond {

namespace {

// Lists this long or shorter are compared row by row; longer ones only by identity (a new
// 250k list is a new category or a new catalog, never the same rows again).
constexpr qsizetype kRowCompareLimit = 512;

// The cheap tests come first: size and source, then shared identity, and the contents only for
// short lists. A false answer for equal long lists costs a refresh of the cards, never a wrong
// display.
bool sameRows(const CardList &a, const CardList &b)
{
    if (a.size() != b.size() || a.fromCatalog() != b.fromCatalog())
        return false;
    if (a.sameAs(b))
        return true;
    if (a.size() > kRowCompareLimit)
        return false;
    // The row numbers mean something only within one catalog, so the same numbers from another
    // catalog object count as different rows.
    if (a.fromCatalog())
        return a.rows.catalog == b.rows.catalog && *a.rows.rows == *b.rows.rows;
    return std::equal(a.items.begin(), a.items.end(), b.items.begin());
}

// Compares just what the download roles show. Of the error only its presence counts, because data
// exposes no more than that; a changed error text alone refreshes nothing.
bool sameLook(const ActiveDownload &a, const ActiveDownload &b)
{
    return a.progress == b.progress && a.status == b.status && bool(a.error) == bool(b.error) && a.paused == b.paused;
}

bool sameDownloads(const DownloadSnapshot &a, const DownloadSnapshot &b)
{
    if (a.size() != b.size())
        return false;
    // Keys are unique in a hash, so with equal sizes it is enough to find each key of a in b; b
    // can then hold no extra one.
    for (auto it = a.cbegin(); it != a.cend(); ++it) {
        const auto other = b.constFind(it.key());
        if (other == b.cend() || !sameLook(*it, *other))
            return false;
    }
    return true;
}

} // namespace

// Copies of a list share one buffer, so equal pointers prove equal contents without reading a row.
// Equal contents in separate buffers give false; sameRows looks further in that case.
bool CardList::sameAs(const CardList &other) const
{
    if (fromCatalog() != other.fromCatalog())
        return false;
    if (fromCatalog())
        return rows.catalog == other.rows.catalog && rows.rows == other.rows.rows;
    return items.constData() == other.items.constData() && items.size() == other.items.size();
}

// --- CategoryListModel

int CategoryListModel::rowCount(const QModelIndex &parent) const
{
    // The list is flat: only the invisible root has rows, and a valid parent has none.
    return parent.isValid() ? 0 : int(m_entries.size());
}

QVariant CategoryListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_entries.size())
        return {};
    const CategoryEntry &entry = m_entries[index.row()];
    switch (role) {
    case NameRole:
        return entry.name;
    case CountRole:
        return qlonglong(entry.count);
    case SelectedRole:
        return entry.name == m_selected;
    default:
        return {};
    }
}

QHash<int, QByteArray> CategoryListModel::roleNames() const
{
    return {{NameRole, "name"}, {CountRole, "count"}, {SelectedRole, "selected"}};
}

// Tries three ways in turn: one moved row, a reset when the names still differ, and otherwise just
// the counts and the selection. The entries must have distinct names for the rows to be told
// apart.
void CategoryListModel::update(QList<CategoryEntry> entries, const QString &selected)
{
    const bool sameNames = entries.size() == m_entries.size()
        && std::equal(entries.begin(), entries.end(), m_entries.begin(),
                      [](const CategoryEntry &a, const CategoryEntry &b) { return a.name == b.name; });
    // Names that differ at equal length may be a single move. With A B C D becoming A C D B, first
    // is 1 and last is 3, and moving row 1 to 3 gives the new order. With A D B C the range is the
    // same, but only the move from 3 to 1 fits.
    if (!sameNames && entries.size() == m_entries.size()) {
        // One category moved (the customer's order): the rows move, so the delegates and the
        // focus stay with them.
        qsizetype first = 0;
        // Needs no bounds check: the lists are equally long and differ in some name, so both loops
        // stop at a difference.
        while (entries[first].name == m_entries[first].name)
            ++first;
        qsizetype last = entries.size() - 1;
        while (entries[last].name == m_entries[last].name)
            --last;
        // Tries the move on a copy, so m_entries stays untouched until beginMoveRows has been
        // called.
        auto movedTo = [&](qsizetype from, qsizetype to) {
            QList<CategoryEntry> moved = m_entries;
            moved.move(from, to);
            return std::equal(entries.begin(), entries.end(), moved.begin(),
                              [](const CategoryEntry &a, const CategoryEntry &b) { return a.name == b.name; });
        };
        qsizetype from = -1;
        qsizetype to = -1;
        // When two neighbours swap places both directions fit, and the downward move is taken.
        if (movedTo(first, last))
            from = first, to = last;
        else if (movedTo(last, first))
            from = last, to = first;
        if (from >= 0) {
            // Qt wants the row before which the moved one lands, counted before the move. Going
            // down from 1 to 3 therefore passes 4, while going up from 3 to 1 passes 1.
            beginMoveRows({}, int(from), int(from), {}, int(to > from ? to + 1 : to));
            m_entries.move(from, to);
            endMoveRows();
            // Counts and the selection as below.
        }
    }
    // Compared again because a move may just have brought the names into line. The entry moved
    // with its old count, which the loop below corrects.
    const bool sameNamesNow = entries.size() == m_entries.size()
        && std::equal(entries.begin(), entries.end(), m_entries.begin(),
                      [](const CategoryEntry &a, const CategoryEntry &b) { return a.name == b.name; });
    if (!sameNamesNow) {
        beginResetModel();
        m_entries = std::move(entries);
        // Set inside the reset, so views that read the model again at its end get the new
        // selection with the new rows.
        m_selected = selected;
        endResetModel();
        // Sent even when the number of rows is the same, since allRow notifies through this signal
        // too and its row may have changed.
        emit countChanged();
        return;
    }
    const QString oldSelected = m_selected;
    // Replaced before the signals below, because a view may call data while dataChanged is being
    // emitted.
    m_selected = selected;
    for (qsizetype row = 0; row < entries.size(); ++row) {
        QList<int> roles;
        if (entries[row].count != m_entries[row].count) {
            m_entries[row].count = entries[row].count;
            roles.append(CountRole);
        }
        const QString &name = m_entries[row].name;
        // True only for the row that loses the selection and the row that gains it. If the same
        // name stays selected, no row reports this role.
        if ((name == oldSelected) != (name == selected))
            roles.append(SelectedRole);
        if (!roles.isEmpty())
            emit dataChanged(index(int(row)), index(int(row)), roles);
    }
}

int CategoryListModel::allRow() const
{
    return rowOf(kAllCategory);
}

int CategoryListModel::rowOf(const QString &name) const
{
    for (qsizetype row = 0; row < m_entries.size(); ++row) {
        if (m_entries[row].name == name)
            return int(row);
    }
    return -1;
}

QStringList CategoryListModel::names() const
{
    QStringList names;
    names.reserve(m_entries.size());
    for (const CategoryEntry &entry : m_entries)
        names.append(entry.name);
    return names;
}

// --- CardGridModel

int CardGridModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : count();
}

IptvItem CardGridModel::itemAt(int row) const
{
    return validRow(row) ? m_list.item(row) : IptvItem{};
}

QString CardGridModel::idAt(int row) const
{
    return validRow(row) ? m_list.id(row) : QString();
}

// A catalog holds one kind, so the kind is checked once and then only ids are compared. The id is
// turned into UTF-8 once and matched against the catalog's bytes, which avoids making a string for
// each row. The search is linear and the first match wins.
int CardGridModel::rowOf(const IptvItem &item) const
{
    if (m_list.fromCatalog()) {
        const CompactCatalog &catalog = *m_list.rows.catalog;
        if (item.kind != catalog.kind())
            return -1;
        const QByteArray id = item.id.toUtf8();
        const std::string_view wanted(id.constData(), std::size_t(id.size()));
        for (qsizetype row = 0; row < m_list.rows.size(); ++row) {
            if (catalog.idUtf8(m_list.rows.at(row)) == wanted)
                return int(row);
        }
        return -1;
    }
    for (qsizetype row = 0; row < m_list.items.size(); ++row) {
        if (m_list.items[row].sameItemAs(item))
            return int(row);
    }
    return -1;
}

// Expects a valid row and does not check it; downloadAt, hasAction and data do so before calling.
// The result is a copy of the task in the last snapshot, not the manager's live state.
std::optional<ActiveDownload> CardGridModel::downloadFor(int row) const
{
    if (!m_rules.showDownloads || m_downloads.isEmpty())
        return std::nullopt;
    IptvItem key;
    if (m_list.fromCatalog()) {
        // Only what the task key is made of.
        key.kind = m_list.rows.catalog->kind();
        key.id = m_list.id(row);
    } else {
        key = m_list.items.at(row);
    }
    // The key must come from the same function as in unfinishedDownloads, or no row would find its
    // task.
    const auto found = m_downloads.constFind(DownloadManagerPrivate::_key(key));
    if (found == m_downloads.cend())
        return std::nullopt;
    return *found;
}

std::optional<ActiveDownload> CardGridModel::downloadAt(int row) const
{
    if (!validRow(row))
        return std::nullopt;
    return downloadFor(row);
}

// Tests only whether an address is present, not what it contains. Under openWithoutStream each
// valid row opens.
bool CardGridModel::canOpen(int row) const
{
    if (!validRow(row))
        return false;
    if (m_rules.openWithoutStream)
        return true;
    if (m_list.fromCatalog())
        return m_list.rows.catalog->streamUrl(m_list.rows.at(row)).has_value();
    return m_list.items[row].streamUrl.has_value();
}

// The corner button gives way to an unfinished download, so this value changes with the downloads
// as well as with the rules. The row check stands first because downloadFor relies on it.
bool CardGridModel::hasAction(int row) const
{
    return validRow(row) && m_rules.removable && !downloadFor(row);
}

QVariant CardGridModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || !validRow(index.row()))
        return {};
    const int row = index.row();
    // Roles that need no download are answered in this first switch, so drawing a name or logo
    // costs no hash lookup. The download is looked up once below for the remaining roles.
    switch (role) {
    case NameRole:
        if (m_list.fromCatalog())
            return m_list.rows.catalog->name(m_list.rows.at(row));
        // An episode's own part first, so a cut title still says which episode it is.
        return cardTitle(m_list.items[row]);
    case LogoUrlRole:
        if (m_list.fromCatalog())
            return m_list.rows.catalog->logoUrl(m_list.rows.at(row)).value_or(QString());
        return m_list.items[row].logoUrl.value_or(QString());
    case PosterRole:
        return (m_list.fromCatalog() ? m_list.rows.catalog->kind() : m_list.items[row].kind) != MediaKind::live;
    case CanOpenRole:
        return canOpen(row);
    case HasActionRole:
        return hasAction(row);
    case ActionIconRole:
        return m_rules.actionIcon;
    case ActionLabelRole:
        return m_rules.actionLabel;
    case FavouriteRole:
        return isFavourite(row);
    case ChannelNumberRole:
        if (m_list.fromCatalog())
            return m_list.rows.catalog->channelNumber(m_list.rows.at(row)).value_or(QString());
        return m_list.items[row].channelNumber.value_or(QString());
    case CatchUpRole:
        return (m_list.fromCatalog() ? m_list.rows.catalog->archiveDays(m_list.rows.at(row))
                                     : m_list.items[row].archiveDays)
            > 0;
    default:
        break;
    }
    const std::optional<ActiveDownload> download = downloadFor(row);
    switch (role) {
    case HasDownloadRole:
        return download.has_value();
    case DownloadProgressRole:
        // A progress that is not a number shows as 0: the bar then runs indeterminate.
        return download && std::isfinite(download->progress) ? download->progress : 0.0;
    case DownloadStatusRole:
        return download ? download->status : QString();
    case DownloadFailedRole:
        return download && download->error != nullptr;
    case DownloadPausedRole:
        return download && download->paused;
    default:
        return {};
    }
}

// QML delegates read the values under these names, so a renamed entry must be renamed in the
// delegates too.
QHash<int, QByteArray> CardGridModel::roleNames() const
{
    return {
        {NameRole, "name"},
        {LogoUrlRole, "logoUrl"},
        {PosterRole, "poster"},
        {CanOpenRole, "canOpen"},
        {HasActionRole, "hasAction"},
        {ActionIconRole, "actionIcon"},
        {ActionLabelRole, "actionLabel"},
        {HasDownloadRole, "hasDownload"},
        {DownloadProgressRole, "downloadProgress"},
        {DownloadStatusRole, "downloadStatus"},
        {DownloadFailedRole, "downloadFailed"},
        {DownloadPausedRole, "downloadPaused"},
        {FavouriteRole, "favourite"},
        {ChannelNumberRole, "channelNumber"},
        {CatchUpRole, "catchUp"},
    };
}

// The kind is part of the key because two kinds may use the same id: kind 1 with id 42 gives 1:42.
// Sets passed to update have to be built with this function.
QString CardGridModel::favouriteKey(MediaKind kind, const QString &id)
{
    return QString::number(int(kind)) + QLatin1Char(':') + id;
}

bool CardGridModel::isFavourite(int row) const
{
    if (m_favourites.isEmpty() || !validRow(row))
        return false;
    const MediaKind kind = m_list.fromCatalog() ? m_list.rows.catalog->kind() : m_list.items[row].kind;
    return m_favourites.contains(favouriteKey(kind, m_list.id(row)));
}

// Other rows replace the list and refresh whole cards; the same rows refresh only the roles whose
// inputs changed. The old members are compared before they are overwritten, and the signals go out
// once the new ones are in place.
void CardGridModel::update(CardList list, CardRules rules, DownloadSnapshot downloads, QSet<QString> favourites)
{
    // Worked out before the move below overwrites the old set. Only the path for unchanged rows
    // needs it, as the other one refreshes every role.
    const bool favouritesChanged = favourites != m_favourites;
    m_favourites = std::move(favourites);
    if (!sameRows(list, m_list)) {
        // Other rows: the view keeps its cards and fills them anew. A reset would destroy
        // and create every card on screen, the costliest part of switching category.
        const int oldCount = count();
        // Only the difference in length is announced, at the end of the list. Going from 10 rows
        // to 4 removes rows 4 to 9 and then refreshes 0 to 3; going from 4 to 10 inserts 4 to 9
        // and refreshes the same four.
        const int newCount = int(list.size());
        if (newCount < oldCount)
            beginRemoveRows({}, newCount, oldCount - 1);
        else if (newCount > oldCount)
            beginInsertRows({}, oldCount, newCount - 1);
        // The members change between the begin and end calls, as Qt requires: the view still sees
        // the old count at begin and has to find the new one at end.
        m_list = std::move(list);
        m_rules = std::move(rules);
        m_downloads = std::move(downloads);
        if (newCount < oldCount)
            endRemoveRows();
        else if (newCount > oldCount)
            endInsertRows();
        // Without a role list dataChanged stands for all roles. Rows just inserted are left out,
        // since the view reads them fresh.
        if (const int kept = std::min(oldCount, newCount); kept > 0)
            emit dataChanged(index(0), index(kept - 1));
        if (newCount != oldCount)
            emit countChanged();
        return;
    }
    // Taken over although the rows are equal: it may be another list object, and holding it lets
    // the next comparison succeed by identity at once.
    m_list = std::move(list);
    QList<int> roles;
    if (!(rules == m_rules))
        roles << CanOpenRole << HasActionRole << ActionIconRole << ActionLabelRole;
    // The rules count here too, because showDownloads decides whether a row reports its task at
    // all. HasActionRole belongs to this group since a download hides the button.
    if (!(rules == m_rules) || !sameDownloads(downloads, m_downloads))
        roles << HasActionRole << HasDownloadRole << DownloadProgressRole << DownloadStatusRole
              << DownloadFailedRole << DownloadPausedRole;
    if (favouritesChanged)
        roles << FavouriteRole;
    m_rules = std::move(rules);
    m_downloads = std::move(downloads);
    // Views refresh only the delegates they hold, so the whole range costs what is on screen.
    if (!roles.isEmpty() && count() > 0)
        emit dataChanged(index(0), index(count() - 1), roles);
}

DownloadSnapshot unfinishedDownloads(const DownloadManager *manager)
{
    DownloadSnapshot snapshot;
    if (!manager)
        return snapshot;
    // A task with an offline item is finished and left out. If two tasks had the same key, the
    // later one would replace the earlier.
    for (const ActiveDownload &task : manager->tasks()) {
        if (!task.offlineItem)
            snapshot.insert(DownloadManagerPrivate::_key(task.item), task);
    }
    return snapshot;
}

} // namespace tiravond

namespace tiravond {

// Row after itself is tried last. With 5 rows and after at 2 the order is 3, 4, 0, 1, 2, so
// repeating a letter steps through the matches and a lone match is found again.
int CardGridModel::rowStartingWith(const QString &text, int after) const
{
    const QString wanted = text.trimmed().toCaseFolded();
    const int count = this->count();
    if (wanted.isEmpty() || count == 0)
        return -1;
    const QByteArray wantedUtf8 = wanted.toUtf8();
    // One byte of UTF-8 is exactly one ASCII character; only then can the first byte of a name
    // decide the match.
    const bool ascii = wantedUtf8.size() == 1;
    const auto starts = [&](int row) {
        if (m_list.fromCatalog() && ascii) {
            // Most names begin with an ASCII letter: no text is made for them.
            std::string_view name = m_list.rows.catalog->nameUtf8(m_list.rows.at(row));
            while (!name.empty() && name.front() == ' ')
                name.remove_prefix(1);
            if (name.empty())
                return false;
            // A first byte of 0x80 or more starts a non-ASCII character and falls through to the
            // full text comparison. The cast keeps the argument of tolower from being negative.
            if (std::uint8_t(name.front()) < 0x80)
                return std::tolower(std::uint8_t(name.front())) == std::uint8_t(wantedUtf8.front());
        }
        const QString name = m_list.fromCatalog() ? m_list.rows.catalog->name(m_list.rows.at(row))
                                                  : m_list.items.at(row).name;
        return name.trimmed().left(wanted.size()).toCaseFolded() == wanted;
    };
    // Anything below -1 starts at row 0, and so does anything at or past the last row, by
    // wrapping. With start at least -1 and step at least 1 the remainder is never negative.
    const int start = std::clamp(after, -1, count - 1);
    for (int step = 1; step <= count; ++step) {
        const int row = (start + step) % count;
        if (starts(row))
            return row;
    }
    return -1;
}

} // namespace tiravond
