/*
 * Checks that QtMainThread runs posted work on the thread that owns its context object, whichever
 * thread posts it, and drops work once that context is deleted.
 */
#include "app/platform/qt_main_thread.h"

#include <QCoreApplication>
#include <QTest>

#include <thread>

namespace veltoria {

class QtMainThreadTest : public QObject {
    Q_OBJECT

private slots:
    void workFromAnotherThreadRunsOnTheMainThread() {
        QObject context;
        QtMainThread main(&context);
        Qt::HANDLE ranOn = nullptr;
        // The worker is joined before waiting, so the work is only queued; QTRY_VERIFY then turns
        // this thread's event loop until it runs.
        std::thread([&] { main.post([&] { ranOn = QThread::currentThreadId(); }); }).join();
        QTRY_VERIFY(ranOn != nullptr);
        QCOMPARE(ranOn, QThread::currentThreadId());
    }

    void workPostedAfterTheContextIsGoneIsDropped() {
        auto* context = new QObject;
        QtMainThread main(context);
        bool ran = false;
        main.post([&] { ran = true; });
        delete context; // pending queued calls die with their context
        QCoreApplication::processEvents();
        main.post([&] { ran = true; });
        QCoreApplication::processEvents();
        QVERIFY(!ran);
    }
};

} // namespace veltoria

QTEST_GUILESS_MAIN(veltoria::QtMainThreadTest)
#include "qt_main_thread_test.moc"
