#pragma once

// Addresses of an account's streams kept without the account: the player API puts the user name
// and password into every stream address, and what is stored must not hold them once the
// account signs out. A stored address is a template in which they (and the account's server)
// are placeholders, formed again with the account signed in when it is read.

#include "core/models.h"

#include <QString>

#include <optional>

namespace tiravond::account_address {

// The address with the account's user name and password taken out: every path segment and
// every query value that reads as one of them (whatever its percent-encoding) becomes a
// placeholder, and the account's server at its start becomes one too. nullopt when neither
// the user name nor the password stands in it that way (nothing to take out), and for any
// address but http(s) (an offline file's path is the user's own). Characters "{"
// and "}" of the address are kept percent-encoded, so a placeholder never meets one.
std::optional<QString> templateOf(const QString &address, const IptvProfile &account);

// The address a template stands for with this account: the user name and password encoded as
// the stream addresses have them (URI components in the path, query components in the query).
QString formed(const QString &streamTemplate, const IptvProfile &account);

} // namespace tiravond::account_address
