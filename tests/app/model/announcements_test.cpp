/*
 * Checks Announcements: publishers registered with addPublisher are called when changed names
 * them. Outside a batch each change is announced at once. Inside nested Batch guards, each changed
 * publisher is announced once when the outermost batch ends. A beforeRelease hook runs before the
 * announcement and may add changes of its own, and a publisher that changes state again while
 * being announced is announced again.
 */
#include "app/model/announcements.h"

#include <QTest>

#include <string>
#include <vector>

namespace veltoria {

class AnnouncementsTest : public QObject {
    Q_OBJECT

private slots:
    void outsideABatchEveryChangeIsAnnouncedAtOnce() {
        Announcements announcements;
        int heard = 0;
        // addPublisher returns the id that later calls to changed use to name this publisher.
        const int model = announcements.addPublisher([&] { ++heard; });
        announcements.changed(model);
        announcements.changed(model);
        QCOMPARE(heard, 2);
    }

    void aBatchAnnouncesEachPublisherOnceAtTheEndOfTheOutermost() {
        Announcements announcements;
        std::string heard;
        const int model = announcements.addPublisher([&] { heard += "model "; });
        const int sound = announcements.addPublisher([&] { heard += "sound "; });
        // Registered but never changed, so it must not be heard.
        announcements.addPublisher([&] { heard += "quiet "; });
        {
            const Announcements::Batch outer(announcements);
            announcements.changed(sound);
            {
                const Announcements::Batch inner(announcements);
                announcements.changed(model);
                announcements.changed(sound);
            }
            QVERIFY(heard.empty()); // the inner end releases nothing
            announcements.changed(model);
        }
        // Each changed publisher is heard once, model before sound in the order they were added,
        // although sound changed first and each changed twice.
        QCOMPARE(heard, std::string("model sound "));
        // After the outermost batch ends nothing is held back any longer.
        QVERIFY(!announcements.holding());
    }

    void updatesRunBeforeTheAnnouncementAndTheirChangesJoinIt() {
        Announcements announcements;
        int input = 0;
        int derived = 0;
        std::vector<int> seen;
        const int model = announcements.addPublisher([&] { seen.push_back(derived); });
        // A derived value that follows its input and reports its own change.
        announcements.beforeRelease([&] {
            if (derived != input * 10) {
                derived = input * 10;
                announcements.changed(model);
            }
        });
        {
            const Announcements::Batch batch(announcements);
            input = 1;
        }
        // The batch saw no changed call, yet the hook's own change to derived caused the
        // announcement.
        QCOMPARE(seen, std::vector<int>{10}); // the update alone caused the announcement
        input = 2;
        announcements.changed(model);
        // The hook ran first and derived 20 before the publisher read it, and the second changed
        // call the hook made did not cause a second announcement.
        QCOMPARE(seen, (std::vector<int>{10, 20})); // once, with the value already derived
        { const Announcements::Batch batch(announcements); }
        QCOMPARE(seen.size(), std::size_t(2)); // nothing changed, nothing announced
    }

    void anObserverThatChangesStateAgainIsAnnouncedAgain() {
        Announcements announcements;
        int heard = 0;
        int model = 0;
        // model is captured by reference and assigned when addPublisher returns, so the callback
        // names the right id when it runs.
        model = announcements.addPublisher([&] {
            if (++heard == 1) {
                announcements.changed(model);
            }
        });
        announcements.changed(model);
        // The change made during the first announcement causes a second one; the counter keeps the
        // publisher from changing a third time.
        QCOMPARE(heard, 2);
    }
};

} // namespace veltoria

QTEST_APPLESS_MAIN(veltoria::AnnouncementsTest)
#include "announcements_test.moc"
