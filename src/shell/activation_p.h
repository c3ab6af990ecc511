#pragma once

// Internal: the key handling steps of the activation wrapper, for the tests that pin them.

#include "shell/activation.h"

namespace tiravond {

// True for a key-down or key-repeat (never a key-up) of one of the activation keys.
bool _isActivateKey(const QKeyEvent &event);

// Runs `action` once and accepts the event when it is an activation key; otherwise (or
// without an action) leaves the event unaccepted so it passes on to enclosing handlers.
// Modifier keys are not looked at. Returns whether the event was handled.
bool _activateOnKey(QKeyEvent &event, const Action &action);

// The table binding each activation key to `action`; empty when there is no action.
QList<ActivationShortcut> _activationShortcuts(const Action &action);

} // namespace tiravond
