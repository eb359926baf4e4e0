/*
 * Tests SettingsView, the Settings tab's stack of pages driven by the model's settings path. A
 * page exists only while it is on the path, the back button and title follow the top page, each
 * root-list row pushes its page, hardwareVisible holds only while the root list shows on the
 * Settings tab, and the Bluetooth panel shows only for firmware with Bluetooth MIDI. Each test
 * builds an AppModelRig, starts it and shows a view with fake file dialogs. Changes made through
 * the model take effect after test::settle, and popped pages are gone only after
 * runDeferredDeletes.
 */
#include "app/device/connection_view.h"
#include "app/device/device_tools_view.h"
#include "app/shell/about_view.h"
#include "app/shell/content_view.h"
#include "app/shell/settings_list.h"
#include "app/shell/settings_view.h"
#include "tests/app/support/fake_file_dialogs.h"
#include "tests/app/support/view_support.h"

#include <QLabel>
#include <QPointer>
#include <QTest>
#include <QToolButton>

#include <memory>

namespace veltoria {

using test::AppModelRig;
using test::FakeVeltoInstrument;
using test::runDeferredDeletes;

class SettingsViewTest : public QObject {
    Q_OBJECT

private slots:
    void pagesLiveWhileInThePathAndPoppedPagesAreDestroyed() {
        AppModelRig rig;
        rig.start();
        test::FakeFileDialogs files;
        SettingsView view(*rig.model, files);
        view.show();
        QCOMPARE(view.currentView(), view.rootList());
        QCOMPARE(view.title(), QStringLiteral("Settings"));
        QVERIFY(view.backButton()->isHidden());

        // Opened from elsewhere by assigning the path, two pages deep.
        rig.model->setSettingsPath({SettingsPage::connection, SettingsPage::device});
        test::settle();
        // QPointer turns null when its widget is destroyed, which is how the test sees a popped
        // page go away.
        const QPointer<QWidget> connection = view.page(0);
        const QPointer<QWidget> device = view.page(1);
        QVERIFY(qobject_cast<ConnectionView*>(connection));
        QVERIFY(qobject_cast<DeviceToolsView*>(device));
        QCOMPARE(view.currentView(), device.data());
        QCOMPARE(view.title(), QStringLiteral("Device"));
        QVERIFY(!view.backButton()->isHidden());

        // Back pops one page, leaving the path one element shorter in the model.
        view.backButton()->click();

        test::settle();
        // Popped pages are deleted later, not at once, so deferred deletes must run before
        // checking that device is null.
        runDeferredDeletes();
        QCOMPARE(rig.model->settingsPath(), std::vector{SettingsPage::connection});
        QVERIFY(!device);
        // The Connection page kept on the path is the very same object, not a rebuilt one.
        QCOMPARE(view.page(0), connection.data());
        QCOMPARE(view.currentView(), connection.data());
        QCOMPARE(view.title(), QStringLiteral("Connection"));

        // A page pushed on the kept one is new; the kept one stays the same object.
        rig.model->setSettingsPath({SettingsPage::connection, SettingsPage::about});
        test::settle();
        QVERIFY(qobject_cast<AboutView*>(view.page(1)));
        QCOMPARE(view.page(0), connection.data());
        QCOMPARE(view.title(), QStringLiteral("About"));
        const QPointer<QWidget> about = view.page(1);

        // A path that differs from the first page on rebuilds everything.
        rig.model->setSettingsPath({SettingsPage::about});
        test::settle();
        runDeferredDeletes();
        QVERIFY(!connection && !about);
        QVERIFY(qobject_cast<AboutView*>(view.currentView()));

        // Going back from one page deep empties the path, which brings back the root list and
        // hides the back button.
        view.goBack();
        test::settle();
        runDeferredDeletes();
        QCOMPARE(view.currentView(), view.rootList());
        QVERIFY(view.backButton()->isHidden());
        QVERIFY(!view.page(0));
    }

    void rowsAppendTheirPageAndAboutHasNoSubtitleLine() {
        AppModelRig rig;
        rig.start();
        test::FakeFileDialogs files;
        SettingsView view(*rig.model, files);
        view.show();
        for (const SettingsPage page : SettingsPages::allCases) {
            SettingsRow* row = view.rootList()->rowOf(page);
            QVERIFY(row);
            // Every row except About's has a subtitle label.
            QCOMPARE(row->subtitleLabel() == nullptr, page == SettingsPage::about);
            // The path is emptied before each click, so a row that appends its page gives a path
            // holding exactly that page.
            rig.model->setSettingsPath({});
            test::settle();
            row->click();
            test::settle();
            QCOMPARE(rig.model->settingsPath(), std::vector{page});
            // The view's title is taken from the current page's window title.
            QCOMPARE(view.title(), view.currentView()->windowTitle());
        }
        // Only the row's own texts, so About's row holds exactly its title.
        QCOMPARE(test::visibleTexts(*view.rootList()->rowOf(SettingsPage::about)),
                 QStringList{"About Veltoria"});
    }

    void hardwareVisibleFollowsTheRootListOnScreen() {
        AppModelRig rig;
        rig.start();
        test::FakeFileDialogs files;
        // Parsed with --skip-splash so the window opens without a splash first.
        ContentView window(*rig.model, rig.scheduler, files,
                           LaunchOptions::parse({"--skip-splash"}));
        window.show();
        // At start the window is not on the Settings root, so the flag is false.
        QVERIFY(!rig.model->link().hardwareVisible());

        struct Step {
            const char* what;
            AppTab tab;
            std::vector<SettingsPage> path;
            bool visible;
        };
        // Steps run in order, each from the state the last one left; the flag is true only on the
        // Settings tab with an empty path, whatever lay on the path before.
        const Step steps[] = {
            {"settings tab at its root", AppTab::settings, {}, true},
            {"a page pushed", AppTab::settings, {SettingsPage::device}, false},
            {"another tab over the page", AppTab::home, {SettingsPage::device}, false},
            {"back on the page", AppTab::settings, {SettingsPage::device}, false},
            {"back to the root", AppTab::settings, {}, true},
            {"another tab over the root", AppTab::sensors, {}, false},
            {"the root again", AppTab::settings, {}, true},
        };
        for (const Step& step : steps) {
            rig.model->setTab(step.tab);
            rig.model->setSettingsPath(step.path);
            test::settle();
            QVERIFY2(rig.model->link().hardwareVisible() == step.visible, step.what);
        }
    }

    void bluetoothControlsShowOnlyForFirmwareWithBluetoothMIDI_data() {
        QTest::addColumn<bool>("connected");
        QTest::addColumn<bool>("bleMIDI");
        QTest::newRow("nothing connected") << false << false;
        QTest::newRow("connected without Bluetooth MIDI") << true << false;
        QTest::newRow("connected with Bluetooth MIDI") << true << true;
    }

    void bluetoothControlsShowOnlyForFirmwareWithBluetoothMIDI() {
        QFETCH(bool, connected);
        QFETCH(bool, bleMIDI);
        FakeVeltoInstrument::Setup setup;
        if (bleMIDI) {
            // variant is a bit set; adding the Bluetooth MIDI bit makes the fake instrument report
            // that feature.
            setup.variant |= VeltoProtocol::variantBLEMIDI;
        }
        AppModelRig rig(setup);
        if (connected) {
            rig.startConnected();
        } else {
            rig.start();
        }
        test::FakeFileDialogs files;
        SettingsView view(*rig.model, files);
        view.show();
        QCOMPARE(rig.model->link().hardware().bleMIDI, bleMIDI);
        // isVisibleTo checks against the root list only, so the answer does not depend on whether
        // the window itself is shown.
        QCOMPARE(view.rootList()->bluetoothPanel()->isVisibleTo(view.rootList()), bleMIDI);
        // The hardware summary heading shows in every row, connected or not.
        QVERIFY(test::visibleTexts(*view.rootList()).contains("Detected hardware"));

        // The session ends: the summary no longer names Bluetooth MIDI.
        rig.model->link().disconnectConfig();
        test::settle();
        // Once disconnected, the panel hides even for firmware with Bluetooth MIDI.
        QVERIFY(!view.rootList()->bluetoothPanel()->isVisibleTo(view.rootList()));
    }
};

} // namespace veltoria

QTEST_MAIN(veltoria::SettingsViewTest)
#include "settings_view_test.moc"
