#include "app/platform/mount_watch.h"

#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <sched.h>
#include <sys/mount.h>

namespace veltoria {

class MountWatchTest : public QObject {
    Q_OBJECT

private slots:
    void aTableThatCannotBeOpenedLeavesTheWatchSilent() {
        MountWatch watch(QStringLiteral("/nonexistent/mountinfo"));
        QVERIFY(!watch.isActive());
        watch.watch([] { QFAIL("a silent watch reported a change"); });
        QCoreApplication::processEvents();
    }

    // The table always reads as ready; a watch on readiness would report all the time. Only
    // the kernel's flag after a change may count.
    void reportsEachMountAndUnmountOnce() {
        // A mount namespace of this test's own, so that nothing outside sees its mounts.
        if (::unshare(CLONE_NEWNS) != 0) {
            QSKIP("this machine does not allow a mount namespace of the test's own");
        }
        QCOMPARE(::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr), 0);
        MountWatch watch;
        QVERIFY(watch.isActive());
        int changes = 0;
        watch.watch([&] { ++changes; });
        QCoreApplication::processEvents();
        QCOMPARE(changes, 0);

        const QTemporaryDir folder;
        const QByteArray target = folder.path().toLocal8Bit();
        QCOMPARE(::mount("tmpfs", target.constData(), "tmpfs", 0, "size=64k"), 0);
        QTRY_COMPARE(changes, 1);
        QCOMPARE(::umount(target.constData()), 0);
        QTRY_COMPARE(changes, 2);
        QCoreApplication::processEvents();
        QCOMPARE(changes, 2);
    }
};

} // namespace veltoria

QTEST_MAIN(veltoria::MountWatchTest)
#include "mount_watch_test.moc"
