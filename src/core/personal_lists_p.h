#pragma once

// Internal: how the places that change a personal list raise the process-wide signal.

#include "core/personal_lists.h"

namespace tiravond {

// Adds 1 to the signal's value and emits changed.
void _notifyPersonalLibraryChanged();

} // namespace tiravond
