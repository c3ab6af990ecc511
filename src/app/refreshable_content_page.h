#pragma once

#include "browse/browse_services.h"
#include "core/compact_catalog.h"
#include "core/models.h"
#include "shell/navigator.h"

#include <QString>
#include <QtQml/qqmlregistration.h>

namespace tiravond {

// Hosts one section with its catalog: the live, movie or series page, built with the browsing
// services. Without them (the shell's own tests) it shows the section's title and item count.
class RefreshableContentPage : public Screen {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the home screen")
    Q_PROPERTY(int kind READ kindValue CONSTANT)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(int itemCount READ itemCount CONSTANT)
    Q_PROPERTY(QObject *section READ section CONSTANT)
public:
    RefreshableContentPage(MediaKind kind, CatalogPtr catalog, IptvProfile profile, BrowseServicesPtr browse,
                           QObject *parent = nullptr);

    MediaKind kind() const { return m_kind; }
    int kindValue() const { return int(m_kind); }
    QString title() const;
    int itemCount() const { return m_catalog ? int(m_catalog->size()) : 0; }
    const CatalogPtr &catalog() const { return m_catalog; }
    const IptvProfile &profile() const { return m_profile; }
    QObject *section() const { return m_section; }

private:
    MediaKind m_kind;
    CatalogPtr m_catalog;
    IptvProfile m_profile;
    QObject *m_section = nullptr;
};

} // namespace tiravond
