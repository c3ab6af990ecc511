#pragma once

// Internal: the page operations the section pages run on their own (after a navigation, on a
// change of the personal lists or of download progress), for the tests and the benchmark
// that drive them directly.

#include "browse/section_page.h"

namespace tiravond {

struct SectionPagePrivate {
    static QCoro::Task<void> _loadPersonalLists(SectionPage &page) { return page._loadPersonalLists(); }
    static void _onDownloadProgressChanged(SectionPage &page) { page._onDownloadProgressChanged(); }
    static void runOnce(SectionPage &page, const QString &name, std::function<QCoro::Task<void>()> start)
    {
        page.runOnce(name, std::move(start));
    }
};

} // namespace tiravond
