#pragma once

namespace tiravond {

// The process holds the store's key and the account's password in its memory: no core file
// may carry them to disk, and no other process of the user may read them through a debugger
// interface.
struct ProcessHardening {
    // Stops core dumps of this process and keeps it from being attached to or read (Linux: a
    // core size limit of zero and the process not dumpable). Windows writes no dump unless
    // Windows Error Reporting is set up to collect local dumps, which is the machine owner's
    // choice; nothing is changed there. Failures are ignored: the program runs on.
    static void disableCoreDumps();
};

} // namespace tiravond
