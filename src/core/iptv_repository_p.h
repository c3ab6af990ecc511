/*
 * Forwards calls to private functions of NetworkIptvRepository, which the friend declaration in
 * that class makes possible. Arguments and results pass through unchanged, so behaviour and
 * exceptions are the repository's own. The full simdjson header is needed here because the records
 * are passed by value, while the repository's header only declares their types.
 */
#pragma once

// Internal: the repository's addresses, readers and record mappers, for the tests, the fuzz
// targets and the benchmarks that pin them. Not part of the repository's interface.

#include "core/iptv_repository.h"

#include <simdjson.h>

namespace tiravond {

struct NetworkIptvRepositoryPrivate {
    static QUrl _authEndpoint(const IptvProfile &profile) { return NetworkIptvRepository::_authEndpoint(profile); }
    static QUrl _endpoint(const IptvProfile &profile, const QString &action)
    {
        return NetworkIptvRepository::_endpoint(profile, action);
    }
    // Unlike the other forwarders this one needs an instance, as the streaming uses its HTTP
    // client; the repository has to outlive the returned task.
    static QCoro::Task<CatalogPtr> _streamVodCatalog(NetworkIptvRepository &r, IptvProfile profile,
                                                     CategoryMap categories)
    {
        return r._streamVodCatalog(std::move(profile), std::move(categories));
    }
    static CategoryMap _categoryMap(const HttpResponse &response)
    {
        return NetworkIptvRepository::_categoryMap(response);
    }
    // The references go through to the mapper, so the caller's own profile and category map have
    // to outlive it; temporaries must not be passed.
    static NetworkIptvRepository::RowMapper _rowMapper(MediaKind kind, const IptvProfile &profile,
                                                       const CategoryMap &categories)
    {
        return NetworkIptvRepository::_rowMapper(kind, profile, categories);
    }
    static IptvItem _liveItem(simdjson::dom::object record, const IptvProfile &profile, const CategoryMap &categories)
    {
        return NetworkIptvRepository::_liveItem(record, profile, categories);
    }
    static IptvItem _vodItem(simdjson::dom::object record, const IptvProfile &profile, const CategoryMap &categories)
    {
        return NetworkIptvRepository::_vodItem(record, profile, categories);
    }
    static IptvItem _seriesItem(simdjson::dom::object record, const CategoryMap &categories)
    {
        return NetworkIptvRepository::_seriesItem(record, categories);
    }
    static std::optional<QString> _vodImageUrl(simdjson::dom::object record, const IptvProfile &profile)
    {
        return NetworkIptvRepository::_vodImageUrl(record, profile);
    }
    static QList<SeriesEpisode> _episodesOf(simdjson::dom::element info, const IptvProfile &profile)
    {
        return NetworkIptvRepository::_episodesOf(info, profile);
    }
};

} // namespace tiravond
