// The product reports no start-up moments: it reads no environment (see startup_report_env.cpp).
#include "core/build_settings.h"

namespace tiravond {

void reportStartupMoment(const char *) {}

} // namespace tiravond
