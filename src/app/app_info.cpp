/*
 * Answers the contact properties from buildSettings() on each read, keeping no copy here.
 */
#include "app/app_info.h"

#include "core/build_settings.h"

namespace tiravond {

QString AppInfo::orderPhone() const
{
    return buildSettings().orderPhone;
}

QString AppInfo::website() const
{
    return buildSettings().website;
}

} // namespace tiravond
