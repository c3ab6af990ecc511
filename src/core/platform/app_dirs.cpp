/*
 * Works out the per-user folders and decides whether a path lies inside the offline one. The
 * support and documents folders come from a test override when it is non-empty, otherwise from
 * QStandardPaths. The cache folder has no override, so timeShiftDir() keeps the platform's
 * location even in tests. The containment check resolves both paths the same way, then compares
 * them as text.
 */
#include "core/platform/app_dirs.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace tiravond {

namespace {
// Returned by reference so that setOverrideForTests() can write the static that supportDir()
// reads.
QString &supportOverride()
{
    static QString path;
    return path;
}
QString &documentsOverride()
{
    static QString path;
    return path;
}

// The canonical form of a path that may not exist yet: the deepest existing ancestor is
// resolved (symbolic links included) and the rest appended after lexical cleaning.
QString resolvedPath(const QString &path)
{
    QString clean = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    QStringList rest;
    QString current = clean;
    while (true) {
        const QFileInfo info(current);
        // exists() follows links and is false for a dangling one; without isSymLink() such a link
        // would pass as a name yet to be created.
        if (info.exists() || info.isSymLink()) {
            QString canonical = info.canonicalFilePath();
            if (canonical.isEmpty())
                return QString(); // dangling link: refuse
            // Names were collected leaf first, so they are walked backwards: for /a/b/c with only
            // /a existing, rest is {c, b}.
            for (auto it = rest.crbegin(); it != rest.crend(); ++it)
                canonical += QLatin1Char('/') + *it;
            return QDir::cleanPath(canonical);
        }
        const int slash = current.lastIndexOf(QLatin1Char('/'));
        if (slash <= 0)
            return clean;
        rest.append(current.mid(slash + 1));
        current = current.left(slash);
    }
}
} // namespace

QString AppDirs::supportDir()
{
    if (!supportOverride().isEmpty())
        return supportOverride();
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

QString AppDirs::documentsDir()
{
    if (!documentsOverride().isEmpty())
        return documentsOverride();
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

QString AppDirs::cacheDir()
{
    return QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
}

QString AppDirs::timeShiftDir()
{
    return cacheDir() + QStringLiteral("/timeshift");
}

QString AppDirs::offlineDir()
{
    return documentsDir() + QStringLiteral("/tiravond_offline");
}

bool AppDirs::isInsideOfflineDir(const QString &localPath)
{
    if (localPath.isEmpty())
        return false;
    const QString base = resolvedPath(offlineDir());
    const QString target = resolvedPath(localPath);
    // A dangling link in either path counts as outside.
    if (base.isEmpty() || target.isEmpty())
        return false;
    // The added slash keeps a sibling such as tiravond_offline2 from matching by prefix.
    return target.startsWith(base + QLatin1Char('/')) && target.size() > base.size() + 1;
}

void AppDirs::setOverrideForTests(QString supportDir, QString documentsDir)
{
    supportOverride() = std::move(supportDir);
    documentsOverride() = std::move(documentsDir);
}

} // namespace tiravond
