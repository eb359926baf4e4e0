/*
 * Checks that QtScheduler runs posted work on its context's thread in order of due time rather
 * than posting order, and that work not yet run is dropped when the context is deleted.
 */
#include "app/platform/qt_scheduler.h"

#include <QCoreApplication>
#include <QTest>
#include <QThread>

#include <thread>
#include <vector>

namespace veltoria {

class QtSchedulerTest : public QObject {
    Q_OBJECT

private slots:
    void workFromAnotherThreadRunsOnTheMainThreadInDueOrder() {
        QObject context;
        QtScheduler scheduler(&context);
        std::vector<int> order;
        std::vector<Qt::HANDLE> threads;
        std::thread([&] {
            // Posted first but 0.02 s late, so it must run after the undelayed post below; the
            // order {1, 2} shows the delay, not posting order, decides.
            scheduler.post(0.02, [&] {
                order.push_back(2);
                threads.push_back(QThread::currentThreadId());
            });
            scheduler.post([&] {
                order.push_back(1);
                threads.push_back(QThread::currentThreadId());
            });
        }).join();
        QTRY_COMPARE(order.size(), std::size_t(2));
        QCOMPARE(order, (std::vector{1, 2}));
        for (Qt::HANDLE thread : threads) {
            QCOMPARE(thread, QThread::currentThreadId());
        }
    }

    void workStillWaitingWhenTheContextGoesIsDropped() {
        auto* context = new QObject;
        QtScheduler scheduler(context);
        bool ran = false;
        scheduler.post([&] { ran = true; });
        delete context;
        scheduler.post([&] { ran = true; });
        // Two turns of the event loop give both posts a chance to run; ran stays false only if
        // both were dropped.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        QVERIFY(!ran);
    }
};

} // namespace veltoria

QTEST_GUILESS_MAIN(veltoria::QtSchedulerTest)
#include "qt_scheduler_test.moc"
