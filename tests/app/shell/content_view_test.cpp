/*
 * Tests the main window built over a started application model. It covers the four tabs and their
 * two-way sync with the model's tab, pages built only when first shown, and catch-up of pages that
 * were off screen. It also covers the shared content column, the opening size fitted to the
 * screen, launch options applied on first show, the splash's timing and fades, and the alert for
 * settings that cannot be saved. Timed behaviour is driven by stepping the rig's scheduler and
 * clock by hand rather than by waiting in real time.
 */
#include "app/device/connection_card.h"
#include "app/device/hardware_summary_view.h"
#include "app/live/sensors_view.h"
#include "app/look/capsule_button.h"
#include "app/look/card.h"
#include "app/look/error_alert.h"
#include "app/shell/content_view.h"
#include "app/shell/home_view.h"
#include "app/shell/settings_view.h"
#include "app/shell/splash_view.h"
#include "app/sound/presets_view.h"
#include "tests/app/support/fake_file_dialogs.h"
#include "tests/app/support/view_support.h"

#include <QCoreApplication>
#include <QPropertyAnimation>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include <memory>

namespace veltoria {

using test::AppModelRig;

namespace {

// The default for most tests: with no splash covering the tabs, they take input at once.
LaunchOptions withoutSplash() {
    LaunchOptions options;
    options.skipSplash = true;
    return options;
}

/// The window over a started model, shown, as the application builds it.
struct Window {
    // Members are destroyed in reverse order, so the view goes first, before the rig and the file
    // dialogs it was built over.
    test::FakeFileDialogs files;

    // The rig starts first, so the view is built over a running model.
    explicit Window(LaunchOptions options = withoutSplash()) {
        rig.start();
        view = std::make_unique<ContentView>(*rig.model, rig.scheduler, files, options);
        view->resize(ContentView::defaultSize);
        view->show();
    }

    // Null until a fade has begun or once the splash is gone, since the fade animation is looked
    // up as a child of the splash widget.
    QPropertyAnimation* splashFade() const {
        return view->splash() ? view->splash()->findChild<QPropertyAnimation*>() : nullptr;
    }

    AppModelRig rig;
    std::unique_ptr<ContentView> view;
};

} // namespace

class ContentViewTest : public QObject {
    Q_OBJECT

private slots:
    // Checks both directions: setting the model's tab shows its page, and clicking the tab bar
    // writes the tab back to the model. Index 1 is Presets, in the title order checked first.
    void tabsFollowTheModelAndTheModelFollowsTheTabs() {
        Window window;
        QTabWidget* tabs = window.view->tabs();
        QCOMPARE(tabs->count(), 4);
        const QStringList titles{"Home", "Presets", "Sensors", "Settings"};
        for (int i = 0; i < tabs->count(); ++i) {
            QCOMPARE(tabs->tabText(i), titles[i]);
            QVERIFY(!tabs->tabIcon(i).isNull());
        }
        QVERIFY(window.view->home()->isVisible());

        window.rig.model->setTab(AppTab::settings);
        test::settle();
        QVERIFY(window.view->settings()->isVisible());
        QVERIFY(!window.view->home()->isVisible());

        const QRect presets = tabs->tabBar()->tabRect(1);
        QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, presets.center());
        QCOMPARE(window.rig.model->tab(), AppTab::presets);
        QCOMPARE(tabs->currentIndex(), 1);
    }

    // Start-up builds only what the first screen shows.
    void eachPageIsBuiltWhenItFirstComesOnScreen() {
        // Builds the view by hand rather than through Window, because the check has to happen
        // before show(). The options ask for Sensors as the first screen.
        AppModelRig rig;
        rig.start();
        test::FakeFileDialogs files;
        ContentView view(*rig.model, rig.scheduler, files,
                         LaunchOptions::parse({"veltoria", "--skip-splash", "--tab=sensors"}));
        // Nothing is built before the first show, not even the requested tab.
        for (const AppTab tab : AppTabs::allCases) {
            QVERIFY(!view.built(tab));
        }
        view.show();
        QVERIFY(view.built(AppTab::sensors));
        QVERIFY(view.sensors()->isVisible());
        QVERIFY(!view.built(AppTab::home));

        rig.model->setTab(AppTab::settings);
        test::settle();
        QVERIFY(view.settings()->isVisible());
        QVERIFY(!view.settings()->page(0)); // a Settings page waits to be opened
        QVERIFY(!view.built(AppTab::home));
        QVERIFY(!view.built(AppTab::presets));

        rig.model->setTab(AppTab::presets);
        test::settle();
        QVERIFY(view.presets()->isVisible());
        QVERIFY(!view.presets()->instrumentScreen()); // so does the instrument screen
        QVERIFY(!view.built(AppTab::home));
    }

    // Home is the starting tab, so Settings' hardware summary is off screen while MIDI is plugged
    // in. Its rows must stay as captured until Settings comes on screen, and then equal the
    // model's current rows.
    void aTabOffScreenIsNotRedrawnButCatchesUpWhenItComesOn() {
        Window window;
        auto* summary = window.view->settings()->findChild<HardwareSummaryView*>();
        QVERIFY(summary);
        const std::vector<HardwareSummary::Row> unconnected = summary->rows();

        window.rig.plugInMIDI();
        // Runs the rig long enough for the session to reach ready, which is checked next.
        window.rig.run(0.5);
        QCOMPARE(window.rig.phase(), ConfigSession::Phase::Kind::ready);
        QCOMPARE(summary->rows(), unconnected); // Home is on screen

        window.rig.model->setTab(AppTab::settings);
        test::settle();
        QCOMPARE(summary->rows(), window.rig.model->link().hardware().rows());
        QVERIFY(summary->rows() != unconnected);
    }

    void homeAndSettingsShareOneContentColumn_data() {
        QTest::addColumn<int>("width");
        QTest::newRow("the default window") << ContentView::defaultSize.width();
        QTest::newRow("a wide window") << 1600;
        QTest::newRow("a narrow window") << 520;
    }
    // At each width, the left edge and width of Home's connection card, mapped into the view, must
    // equal those of the first card on the opened Settings page, and stay within maxColumnWidth.
    void homeAndSettingsShareOneContentColumn() {
        QFETCH(int, width);
        Window window;
        window.view->resize(width, ContentView::defaultSize.height());
        // Waits for exposure so that the layout for the new width has run before positions are
        // read.
        QVERIFY(QTest::qWaitForWindowExposed(window.view.get()));
        // Only the horizontal span is compared: x in the view's coordinates and the width.
        const auto span = [&window](const QWidget* card) {
            const QPoint left = card->mapTo(window.view.get(), QPoint());
            return std::make_pair(left.x(), card->width());
        };
        const auto home = span(window.view->home()->connectionCard());

        window.rig.model->setTab(AppTab::settings);
        test::settle();
        QCoreApplication::processEvents(); // the page's layout
        const auto* settingsCard = window.view->settings()->currentView()->findChild<Card*>();
        QVERIFY(settingsCard);
        QCOMPARE(span(settingsCard), home);
        QVERIFY(home.second <= ColumnPage::maxColumnWidth);
    }

    void theWindowOpensWholeOnTheScreen_data() {
        QTest::addColumn<QRect>("available");
        QTest::addColumn<QSize>("size");
        QTest::newRow("a large screen: the default size")
            << QRect(0, 0, 1920, 1050) << ContentView::defaultSize;
        // 1440 × 900 at 150 %, less a panel: the window used to open partly off the screen.
        QTest::newRow("a small screen at 150 %") << QRect(0, 27, 960, 573) << QSize(960, 573);
        // The width stays 980 while the height is cut to the screen's 700, so the default is 980
        // wide and taller than 700.
        QTest::newRow("short but wide") << QRect(0, 0, 1600, 700) << QSize(980, 700);
        // An empty rectangle means no screen is known, and the default size is kept rather than
        // shrunk to nothing.
        QTest::newRow("no screen known") << QRect() << ContentView::defaultSize;
    }
    void theWindowOpensWholeOnTheScreen() {
        QFETCH(QRect, available);
        QFETCH(QSize, size);
        QCOMPARE(ContentView::openingSize(available), size);
    }

    // The options are parsed at construction but must not act until show(): before it, the model
    // is still on Home with no demo. --tab=instrument lands on Presets, tab index 1, with the
    // instrument shown.
    void launchOptionsApplyWhenTheWindowFirstAppears() {
        AppModelRig rig;
        rig.start();
        test::FakeFileDialogs files;
        ContentView view(*rig.model, rig.scheduler, files,
                         LaunchOptions::parse({"veltoria", "--tab=instrument", "--skip-splash",
                                               "--instrument-demo"}));
        QCOMPARE(rig.model->tab(), AppTab::home);
        QVERIFY(!rig.model->appInstrument().instrumentDemo());
        view.show();
        test::settle();
        QCOMPARE(rig.model->tab(), AppTab::presets);
        QVERIFY(rig.model->appInstrument().showInstrument());
        // The demonstration starts with 1.5 s of the board at rest behind it.
        const InstrumentDemo* demo = rig.model->appInstrument().instrumentDemo();
        QVERIFY(demo);
        QCOMPARE(demo->start(), rig.clock.now());
        QCOMPARE(demo->t(), rig.clock.now() - 1.5);
        QCOMPARE(view.tabs()->currentIndex(), 1);

        // Coming on screen again does not undo the user's choice.
        rig.model->setTab(AppTab::home);
        // Hiding and showing again runs the show path a second time, and the options must not be
        // applied again.
        view.hide();
        view.show();
        QCOMPARE(rig.model->tab(), AppTab::home);
    }

    // LaunchOptions{} keeps the splash. At 0.94 it still shows with no fade; a further 0.02, 0.96
    // in all, passes the hold time and starts a fade whose duration equals splashFade's count.
    void theSplashStaysItsTimeThenFades() {
        Window window(LaunchOptions{});
        QVERIFY(window.view->splash());
        QVERIFY(window.view->showSplash());

        window.rig.scheduler.advance(0.94);
        QVERIFY(window.view->showSplash());
        QVERIFY(!window.splashFade());

        window.rig.scheduler.advance(0.02);
        QVERIFY(!window.view->showSplash());
        QPropertyAnimation* fade = window.splashFade();
        QVERIFY(fade);
        QCOMPARE(fade->duration(), int(ContentView::splashFade.count()));

        // Jumping the fade to its end finishes it. The splash is deleted later, so deferred
        // deletes must run before splash() reads null.
        fade->setCurrentTime(fade->duration());
        test::runDeferredDeletes();
        QVERIFY(!window.view->splash());
    }

    // A click starts the short splashSkipFade. The later timed fade must neither replace that
    // animation nor stretch it to the timed length.
    void aClickFadesTheSplashQuicklyAndTheTimedFadeThenChangesNothing() {
        Window window(LaunchOptions{});
        QVERIFY(QTest::qWaitForWindowExposed(window.view.get()));
        QTest::mouseClick(window.view->splash(), Qt::LeftButton, {}, QPoint(40, 40));
        QPropertyAnimation* fade = window.splashFade();
        QVERIFY(fade);
        QCOMPARE(fade->duration(), int(ContentView::splashSkipFade.count()));

        window.rig.scheduler.advance(1.0);
        QCOMPARE(window.splashFade(), fade);
        QCOMPARE(fade->duration(), int(ContentView::splashSkipFade.count()));
    }

    // Index 3 is Settings, and the click takes effect at once because no splash covers the tab
    // bar.
    void skippingTheSplashDrawsNoneAndTheTabsTakeInputAtOnce() {
        Window window;
        QVERIFY(!window.view->splash());
        QVERIFY(!window.view->showSplash());
        QTabBar* bar = window.view->tabs()->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(3).center());
        QCOMPARE(window.rig.model->tab(), AppTab::settings);
    }

    // Settings that could not be written were lost at the end of the run without a word.
    void settingsThatCannotBeSavedAreReportedOnceUntilTheyCanBeAgain() {
        Window window;
        AppModel& model = *window.rig.model;
        const auto alert = [&] { return window.view->settingsAlert()->alert(); };
        const auto closeAlert = [&] {
            alert()->accept();
            test::runDeferredDeletes();
        };
        // Each settings write fails with this text until the failure is reset.
        window.rig.settings.writeFailure = "The disk is full.";

        // Changing autoConnect causes a write, which fails and raises the alert.
        model.setAutoConnect(false);
        test::settle();
        QVERIFY(alert());
        QCOMPARE(alert()->windowTitle(), QStringLiteral("Settings"));
        QCOMPARE(alert()->text(), QStringLiteral("The disk is full."));
        // In the window's look, as the other alerts: its own symbol and a capsule button.
        QCOMPARE(alert()->icon(), QMessageBox::NoIcon);
        QCOMPARE(alert()->buttons().size(), 1);
        QVERIFY(qobject_cast<PrimaryButton*>(alert()->buttons().front()));
        closeAlert();
        // Accepting the alert clears settingsError, but the failure stays remembered, so the next
        // failed write raises nothing.
        QCOMPARE(model.settingsError(), std::nullopt);

        model.sound().setLiveApply(false); // still failing: nothing more is said
        test::settle();
        QVERIFY(!alert());
        QVERIFY(!model.autoConnect()); // the run keeps the values

        // A write that succeeds in between re-arms the report, so the next failure alerts again
        // with its new text.
        window.rig.settings.writeFailure.reset();
        model.setAutoConnect(true);
        window.rig.settings.writeFailure = "The disk is full again.";
        model.setAutoConnect(false);
        test::settle();
        QVERIFY(alert());
        QCOMPARE(alert()->text(), QStringLiteral("The disk is full again."));
    }
};

} // namespace veltoria

QTEST_MAIN(veltoria::ContentViewTest)
#include "content_view_test.moc"
