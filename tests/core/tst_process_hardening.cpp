#include "core/platform/process_hardening.h"

#include <QTest>

#ifdef Q_OS_UNIX
#include <sys/resource.h>
#endif
#ifdef Q_OS_LINUX
#include <sys/prctl.h>
#endif

using namespace tiravond;

class TestProcessHardening : public QObject {
    Q_OBJECT
private slots:
    // The process holds the store's key: after the call no core file can be written, even once
    // the soft limit is raised again, and the process cannot be read by another of the user's.
    void noCoreFileAndNotDumpable()
    {
#ifdef Q_OS_UNIX
        rlimit before{};
        QCOMPARE(getrlimit(RLIMIT_CORE, &before), 0);
        if (before.rlim_max != 0) {
            rlimit raised{before.rlim_max, before.rlim_max};
            QCOMPARE(setrlimit(RLIMIT_CORE, &raised), 0);
        }
#endif
#ifdef Q_OS_LINUX
        QCOMPARE(prctl(PR_GET_DUMPABLE, 0, 0, 0, 0), 1);
#endif
        ProcessHardening::disableCoreDumps();
#ifdef Q_OS_UNIX
        rlimit after{};
        QCOMPARE(getrlimit(RLIMIT_CORE, &after), 0);
        QCOMPARE(after.rlim_cur, rlim_t(0));
        QCOMPARE(after.rlim_max, rlim_t(0));
        const rlimit again{1024 * 1024, 1024 * 1024};
        QVERIFY(setrlimit(RLIMIT_CORE, &again) != 0 || geteuid() == 0); // root may raise a hard limit
#endif
#ifdef Q_OS_LINUX
        QCOMPARE(prctl(PR_GET_DUMPABLE, 0, 0, 0, 0), 0);
#endif
    }
};

QTEST_GUILESS_MAIN(TestProcessHardening)
#include "tst_process_hardening.moc"
