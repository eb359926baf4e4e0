/*
 * Checks that UsbMonitorWatch reports a burst of announcements as one change and stays inactive
 * and silent without a monitor. PipeMonitor feeds the watch through a pipe whose read end the
 * watch waits on and whose drain empties it.
 */
#include "app/platform/usb_monitor_watch.h"

#include <QTest>

#include <array>
#include <fcntl.h>
#include <unistd.h>

namespace veltoria {

namespace {

/// A monitor over a pipe: a byte written is one announcement.
struct PipeMonitor {
    // Non-blocking so the drain loop ends when the pipe is empty instead of waiting; close-on-exec
    // keeps the ends out of child processes.
    PipeMonitor() { QCOMPARE(::pipe2(ends.data(), O_NONBLOCK | O_CLOEXEC), 0); }
    ~PipeMonitor() {
        ::close(ends[0]);
        ::close(ends[1]);
    }
    PipeMonitor(const PipeMonitor&) = delete;
    PipeMonitor& operator=(const PipeMonitor&) = delete;

    void announce(int count) {
        for (int i = 0; i < count; ++i) {
            QCOMPARE(::write(ends[1], "x", 1), ssize_t{1});
        }
    }
    // The drain reads everything waiting and returns whether anything came; it captures this, so
    // the PipeMonitor must outlive the watch.
    UsbMonitorWatch::Monitor monitor() {
        return {ends[0], [this] {
                    char bytes[16];
                    bool any = false;
                    while (::read(ends[0], bytes, sizeof bytes) > 0) {
                        any = true;
                    }
                    ++drains;
                    return any;
                }};
    }

    std::array<int, 2> ends{-1, -1};
    int drains = 0;
};

} // namespace

class UsbMonitorWatchTest : public QObject {
    Q_OBJECT

private slots:
    void aBurstOfAnnouncementsIsReportedOnce() {
        PipeMonitor pipe;
        UsbMonitorWatch watch(pipe.monitor());
        QVERIFY(watch.active());
        int changes = 0;
        watch.watch([&] { ++changes; });
        QCoreApplication::processEvents();
        QCOMPARE(changes, 0);

        pipe.announce(3); // a device, its interface, its serial port
        QTRY_COMPARE(changes, 1);
        // One more turn proves the three bytes, drained together, give no second report.
        QCoreApplication::processEvents();
        QCOMPARE(changes, 1);
        pipe.announce(1);
        QTRY_COMPARE(changes, 2);
    }

    void withoutAMonitorTheWatchIsInactiveAndSilent() {
        UsbMonitorWatch watch({});
        QVERIFY(!watch.active());
        watch.watch([] { QFAIL("an inactive watch reported a change"); });
        QCoreApplication::processEvents();
    }
};

} // namespace veltoria

QTEST_GUILESS_MAIN(veltoria::UsbMonitorWatchTest)
#include "usb_monitor_watch_test.moc"
