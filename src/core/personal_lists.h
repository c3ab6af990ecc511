#pragma once

#include "core/secure_profile_store.h"

#include <QObject>

namespace tiravond {

// Process-wide signal that a personal list (favourites, continue watching, downloads) changed.
// Raised by the callers after the change is written (personal_lists_p.h); the store never
// raises it itself.
class PersonalLibrarySignal : public QObject {
    Q_OBJECT
public:
    static PersonalLibrarySignal &instance();
    int value() const { return m_value; }

signals:
    void changed(int value);

private:
    PersonalLibrarySignal() = default;
    friend void _notifyPersonalLibraryChanged();
    int m_value = 0;
};

} // namespace tiravond
