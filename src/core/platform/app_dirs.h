#pragma once

#include <QString>

namespace tiravond {

// The per-user directories the store and the offline downloads use. Asked for on every
// call (nothing cached), so tests can point both at temporary folders.
class AppDirs {
public:
    // Per-user application support (data) directory (QStandardPaths::AppDataLocation).
    static QString supportDir();
    // Per-user cache directory (QStandardPaths::CacheLocation): what may be lost at any time.
    static QString cacheDir();
    // cacheDir() + "/timeshift": the time-shift buffers of the players, one folder each.
    static QString timeShiftDir();
    // Per-user documents directory.
    static QString documentsDir();
    // documentsDir() + "/tiravond_offline": the only place offline media is written or deleted.
    static QString offlineDir();
    // True when localPath names an existing or future entry strictly inside offlineDir(), after
    // resolving "..", "." and symbolic links of both paths; false for the directory itself.
    static bool isInsideOfflineDir(const QString &localPath);
    // Points both directories at the given folders; empty strings restore the platform's.
    static void setOverrideForTests(QString supportDir, QString documentsDir);
};

} // namespace tiravond
