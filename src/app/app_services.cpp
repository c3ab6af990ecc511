/*
 * Turns the settings held in AppServices into configured repositories and resolvers, and fills
 * that struct from the build settings for the product. configureProcessStore() has to run before
 * forProduct(), which already takes the store's instance.
 */
#include "app/app_services.h"

#include "core/build_settings.h"
#include "core/platform/http_client.h"
#include "core/secure_profile_store.h"

namespace tiravond {

std::unique_ptr<NetworkIptvRepository> AppServices::makeRepository() const
{
    auto repository = std::make_unique<NetworkIptvRepository>(repositoryLimits);
    // With an empty list the client's trust settings stay as constructed.
    if (!trustedCertificates.isEmpty())
        repository->httpClient().addTrustedCertificates(trustedCertificates);
    return repository;
}

QuelmPortalResolver AppServices::makeResolver() const
{
    QuelmPortalResolver resolver(resolvePortalUrl, fallbackPortalHost);
    resolver.setTimeout(resolveTimeout);
    if (!trustedCertificates.isEmpty())
        resolver.setTrustedCertificates(trustedCertificates);
    return resolver;
}

void AppServices::configureProcessStore()
{
    DataProtection::Options options;
    // Otherwise forcedBackend keeps its default.
    if (buildSettings().keyInOwnFile)
        options.forcedBackend = DataProtection::Backend::KeyFile;
    SecureProfileStore::configureInstance(std::move(options));
}

std::shared_ptr<const AppServices> AppServices::forProduct()
{
    auto services = std::make_shared<AppServices>();
    // A plain pointer: destroying the services does not delete the store.
    services->store = &SecureProfileStore::instance();
    services->resolvePortalUrl = buildSettings().resolvePortalUrl;
    services->fallbackPortalHost = buildSettings().fallbackPortalHost;
    services->browse = BrowseServices::forProduct();
    // Timeout, limits, timings, clock and the empty certificate list keep the struct's defaults.
    return services;
}

} // namespace tiravond
