/*
 * Exercises RefreshGate, which gathers refresh requests for a view and runs a callback later; a
 * Stage counts each run of that callback. nextTurn delivers the posted events, so each test
 * decides when a deferred refresh may happen. The cases cover: several requests in one turn give
 * one refresh; a hidden view or hidden holder waits until shown; the parent judge lets a view that
 * hides itself still refresh; a request queued before the view is hidden or deleted is dropped.
 */
#include "app/look/refresh_gate.h"

#include <QCoreApplication>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

namespace veltoria {

namespace {

// Only events already posted are delivered, so one call runs one pending refresh without starting
// an event loop.
void nextTurn() {
    QCoreApplication::sendPostedEvents();
}

/// A window holding a view whose refreshes are counted.
struct Stage {
    // The view sits inside holder, which sits inside window, so visibility can be removed at
    // either level. The judge picks whose visibility counts, the view's own by default.
    explicit Stage(RefreshGate::Judge judge = RefreshGate::Judge::view) {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(holder);
        new QVBoxLayout(holder);
        holder->layout()->addWidget(view);
        // The callback counts into refreshes through this, so the count is read straight from the
        // Stage.
        gate = new RefreshGate(
            view, [this] { ++refreshes; }, judge);
        window.show();
    }

    QWidget window;
    QWidget* holder = new QWidget;
    QWidget* view = new QWidget;
    RefreshGate* gate = nullptr;
    int refreshes = 0;
};

} // namespace

class RefreshGateTest : public QObject {
    Q_OBJECT

private slots:
    void manyRequestsInOneTurnRefreshOnceAfterIt() {
        Stage stage;
        for (int i = 0; i < 5; ++i) {
            stage.gate->request();
        }
        // Requests only queue: five of them run nothing until the turn, then give exactly one
        // refresh.
        QCOMPARE(stage.refreshes, 0);
        nextTurn();
        QCOMPARE(stage.refreshes, 1);
        QVERIFY(!stage.gate->stale());
        // A later turn with nothing newly requested must not refresh again, and stale is already
        // false.
        nextTurn();
        QCOMPARE(stage.refreshes, 1);
        stage.gate->request();
        nextTurn();
        QCOMPARE(stage.refreshes, 2);
    }

    void aHiddenViewWaitsAndRefreshesOnceWhenShown_data() {
        QTest::addColumn<bool>("hideHolder"); // hidden through its place, or itself
        QTest::newRow("its place hidden") << true;
        QTest::newRow("itself hidden") << false;
    }
    void aHiddenViewWaitsAndRefreshesOnceWhenShown() {
        QFETCH(bool, hideHolder);
        Stage stage;
        QWidget* hidden = hideHolder ? stage.holder : stage.view;
        hidden->hide();
        stage.gate->request();
        stage.gate->request();
        nextTurn();
        QCOMPARE(stage.refreshes, 0);
        // While hidden, the request stays pending and is not run by the turn.
        QVERIFY(stage.gate->stale());

        hidden->show(); // refreshed before it is drawn, not a turn later
        QCOMPARE(stage.refreshes, 1);
        nextTurn();
        QCOMPARE(stage.refreshes, 1);

        // Shown again with nothing new: no refresh.
        hidden->hide();
        hidden->show();
        // Hiding and showing again with nothing stale must not run the callback.
        QCOMPARE(stage.refreshes, 1);
    }

    void aViewThatHidesItselfIsJudgedByItsPlace() {
        // With Judge::parent the holder's visibility decides, so a view that hides itself still
        // refreshes while its holder is shown.
        Stage stage(RefreshGate::Judge::parent);
        stage.view->hide(); // it has nothing to show
        stage.gate->request();
        nextTurn();
        QCOMPARE(stage.refreshes, 1);

        stage.holder->hide();
        stage.gate->request();
        nextTurn();
        QCOMPARE(stage.refreshes, 1);
        // The holder being shown again is enough to run the pending refresh, though the view
        // itself is still hidden.
        stage.holder->show(); // the view stays hidden, yet hears of it
        QCOMPARE(stage.refreshes, 2);
    }

    void aRequestQueuedBeforeTheViewWentAwayIsDropped() {
        Stage stage;
        stage.gate->request();
        // Hiding the view after the request is queued makes the queued turn skip it; the refresh
        // waits until the view is shown.
        stage.view->hide();
        nextTurn();
        QCOMPARE(stage.refreshes, 0);
        stage.view->show();
        QCOMPARE(stage.refreshes, 1);

        stage.gate->request();
        delete stage.view; // the gate goes with it; the queued turn finds nothing
        nextTurn();
        QCOMPARE(stage.refreshes, 1);
    }
};

} // namespace veltoria

QTEST_MAIN(veltoria::RefreshGateTest)
#include "refresh_gate_test.moc"
