/*
 * Checks the Sensors tab over a fake instrument. It covers which page the tab opens on and
 * remembers, what the banner and notes say when no stream can run, and how the rate and stream
 * controls keep in step with the link. It also covers pause and retry, which panels appear for the
 * board's parts and the window width, and CSV export. SensorsRig writes the starting page into
 * settings before anything is built. open then connects or only starts the model, shows a
 * SensorsView over it with fake file dialogs, and runs the stream for a given time. Tests read
 * widgets by object name or by view accessor, and read state from the link.
 */
#include "app/live/csv_export.h"
#include "app/live/events_panel.h"
#include "app/live/health_panel.h"
#include "app/live/line_chart.h"
#include "app/live/mic_test_panel.h"
#include "app/live/segmented_picker.h"
#include "app/live/sensors_view.h"
#include "app/live/status_banner.h"
#include "app/live/tick_label.h"
#include "app/live/touch_panel.h"
#include "app/live/unavailable_notes.h"
#include "app/look/toggle_switch.h"
#include "tests/app/support/fake_file_dialogs.h"
#include "tests/app/support/settings_view_rig.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// Registers the page enum with Qt's meta-type system, which QTest::addColumn and QFETCH need to
// carry it in data rows.
Q_DECLARE_METATYPE(veltoria::SensorsPage)

namespace veltoria {

using MessageType = VeltoProtocol::MessageType;
using test::AppModelRig;
using test::FakeVeltoInstrument;

namespace {

/// The Sensors tab on screen over a model connected to the fake instrument.
struct SensorsRig {
    explicit SensorsRig(FakeVeltoInstrument::Setup setup = {},
                        SensorsPage page = SensorsPage::charts)
        : rig(std::move(setup)) {
        // The page setting is written before the view exists because the view reads it when built,
        // as the first test shows.
        rig.settings.setString(SensorsView::pageKey, std::string(rawValue(page)));
    }

    /// Connects, shows the tab and lets the stream run for `seconds`.
    void open(double seconds = 1.0, bool connect = true) {
        if (connect) {
            rig.startConnected();
        } else {
            rig.start();
        }
        // The view takes the whole model and shares the fake dialogs, so export tests can answer
        // its save request.
        view = std::make_unique<SensorsView>(*rig.model, files);
        view->resize(900, 1400);
        view->show();
        // run advances the rig's clock so frames arrive before any check.
        rig.run(seconds);
    }

    template <class T = QWidget> T* child(const char* name) const {
        return view->findChild<T*>(QString::fromLatin1(name));
    }
    bool shown(const QWidget* widget) const { return widget->isVisibleTo(view.get()); }
    QString bannerTitle() const { return child<QLabel>("title")->text(); }
    QPushButton* exportButton() const { return child<QPushButton>("export"); }

    AppModelRig rig;
    test::FakeFileDialogs files;
    std::unique_ptr<SensorsView> view;
};

/// A board that reports its sensors itself: with or without the motion sensor.
FakeVeltoInstrument::Setup board(bool motion) {
    FakeVeltoInstrument::Setup setup;
    // capBoard is added to the capabilities already set, while variant is replaced whole, so 0
    // leaves no motion sensor.
    setup.capabilities |= VeltoProtocol::capBoard;
    setup.variant = motion ? VeltoProtocol::variantIMU : 0;
    return setup;
}

QString readAll(const QString& path) {
    QFile file(path);
    // A file that cannot be opened reads as an empty string, so the comparison fails with a
    // readable difference.
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace

class SensorsViewTest : public QObject {
    Q_OBJECT

private slots:
    void pageIsKeptAcrossStartsAndReadsUnknownValuesAsOverview_data() {
        QTest::addColumn<QString>("stored"); // empty: nothing stored
        QTest::addColumn<SensorsPage>("page");
        QTest::newRow("fresh installation") << QString() << SensorsPage::overview;
        QTest::newRow("charts") << "charts" << SensorsPage::charts;
        QTest::newRow("overview") << "overview" << SensorsPage::overview;
        // An unrecognised stored value opens the overview, the same as when nothing is stored.
        QTest::newRow("corrupt") << "Charts!" << SensorsPage::overview;
    }
    void pageIsKeptAcrossStartsAndReadsUnknownValuesAsOverview() {
        QFETCH(QString, stored);
        QFETCH(SensorsPage, page);
        AppModelRig rig;
        // For the empty row the key is left absent rather than stored as an empty string.
        if (!stored.isEmpty()) {
            rig.settings.setString(SensorsView::pageKey, stored.toStdString());
        }
        rig.start();
        test::FakeFileDialogs files;
        SensorsView view(*rig.model, files);
        QCOMPARE(view.page(), page);

        // setPage stores the choice, and a second view built over the same model reads it back.
        view.setPage(SensorsPage::charts);
        SensorsView restarted(*rig.model, files);
        QCOMPARE(restarted.page(), SensorsPage::charts);
    }

    void overviewShowsNeitherControlsNorChartsPageExtras() {
        SensorsRig s(FakeVeltoInstrument::Setup{}, SensorsPage::overview);
        s.open();
        // Overview hides the controls, the charts dashboard, the mic test and the notes. Only the
        // banner and the overview remain.
        QVERIFY(!s.shown(s.child("controls")));
        QVERIFY(!s.shown(s.child("dashboard")));
        QVERIFY(!s.shown(s.view->micTestPanel()));
        QVERIFY(!s.shown(s.view->unavailableNotes()));
        QVERIFY(s.shown(s.view->banner()));
        QVERIFY(s.shown(s.child("overview")));
        QCOMPARE(s.bannerTitle(), QStringLiteral("Live"));

        // The segment is picked by the page's enum value. Clicking it switches the page and stores
        // "charts".
        s.view->findChild<SegmentedPicker*>()->segment(int(SensorsPage::charts))->click();
        QCOMPARE(s.view->page(), SensorsPage::charts);
        QVERIFY(s.shown(s.child("controls")));
        QVERIFY(s.shown(s.child("dashboard")));
        QVERIFY(!s.shown(s.child("overview")));
        QCOMPARE(s.rig.settings.stringValue(SensorsView::pageKey),
                 std::optional<std::string>("charts"));
    }

    void withoutAStreamCapableSessionOnlyTheBannerAndNotesStand_data() {
        QTest::addColumn<bool>("connect");
        QTest::addColumn<QString>("title");
        QTest::newRow("disconnected") << false << "Not connected";
        QTest::newRow("firmware 0.2.4") << true << "Update the firmware to see sensors";
    }
    void withoutAStreamCapableSessionOnlyTheBannerAndNotesStand() {
        QFETCH(bool, connect);
        QFETCH(QString, title);
        FakeVeltoInstrument::Setup old;
        old.firmware = {0, 2, 4};
        // These capabilities lack any telemetry one, so even the connected row cannot stream and
        // only the banner and notes stand.
        old.capabilities = VeltoProtocol::capSetConfig | VeltoProtocol::capActions;
        SensorsRig s(old);
        s.open(0.5, connect);
        QCOMPARE(s.bannerTitle(), title);
        QVERIFY(!s.shown(s.child("dashboard")));
        QVERIFY(s.shown(s.view->unavailableNotes()));
        // A rate of 0 shows that no stream start was ever sent to the instrument.
        QCOMPARE(s.rig.device.streamRate(), 0); // nothing was asked for
    }

    void visibilityFollowsTheTabBeingOnScreen() {
        SensorsRig s;
        s.open(0.2);
        QVERIFY(s.rig.model->link().sensorsVisible());
        // Hiding and showing the tab is what turns the link's sensorsVisible flag off and on.
        s.view->hide();
        QVERIFY(!s.rig.model->link().sensorsVisible());
        s.view->show();
        QVERIFY(s.rig.model->link().sensorsVisible());
    }

    void controlsSetTheModelAndFollowItWithoutWritingBack() {
        SensorsRig s;
        s.open(0.2);
        auto* rate = s.view->findChild<QComboBox*>();
        auto* stream = s.child<ToggleSwitch>("stream");
        // The defaults are 50 Hz and the stream on.
        QCOMPARE(rate->currentText(), QStringLiteral("50 Hz"));
        QVERIFY(stream->isChecked());

        rate->activated(rate->findText(QStringLiteral("100 Hz")));
        QCOMPARE(s.rig.model->link().telemetryRateHz(), 100);
        s.rig.run(0.5);
        // The device reports the new rate after 0.5 s of rig time, so the request reached it.
        QCOMPARE(s.rig.device.streamRate(), 100);

        stream->click();
        QVERIFY(!s.rig.model->link().sensorsLive());
        s.rig.run(0.5);
        QCOMPARE(s.bannerTitle(), QStringLiteral("Stream off"));

        // Changed elsewhere, the controls follow without echoing it back.
        int changes = 0;
        connect(&s.rig.model->link(), &DeviceLink::changed, [&] { ++changes; });
        s.rig.model->link().setTelemetryRateHz(10);
        s.rig.model->link().setSensorsLive(true);
        // The counter is reset after the test's own two calls. Any change seen during settle can
        // then only come from the controls writing their new values back.
        changes = 0;
        test::settle();
        QCOMPARE(rate->currentText(), QStringLiteral("10 Hz"));
        QVERIFY(stream->isChecked());
        QCOMPARE(changes, 0);
    }

    void pauseFreezesTheChartsOnTheLastFrameAndCountsWhatArrives() {
        SensorsRig s;
        s.open(1.0);
        auto* pause = s.child<QPushButton>("pause");
        QCOMPARE(pause->text(), QStringLiteral("Pause display"));
        pause->click();
        QVERIFY(s.rig.model->link().sensorsPaused());
        // The last frame time at the moment of pausing is the chart's frozen right edge.
        const double frozen = *s.rig.model->link().telemetry().lastHostTime();
        const auto framesAtPause = s.rig.model->link().framesAtPause();
        s.rig.run(1.0);
        test::settle();

        QCOMPARE(pause->text(), QStringLiteral("Resume display"));
        QCOMPARE(s.bannerTitle(), QStringLiteral("Display paused"));
        const auto arrived = s.rig.model->link().liveTelemetry().framesReceived() - framesAtPause;
        // One second at the 50 Hz default brings about 50 frames, so more than 30 shows that
        // frames kept arriving.
        QVERIFY(arrived > 30);
        QCOMPARE(s.child<TickLabel>("detail")->text(),
                 QStringLiteral("Veltoria is still streaming: %1 frames received since pausing. "
                                "Resume to see them.")
                     .arg(arrived));
        // The right edge stays on the last frame shown while the clock runs on.
        QCOMPARE(*s.rig.model->link().telemetry().lastHostTime(), frozen);
        // The link's clock keeps running past the frozen edge, by at least 0.9 s over the 1.0 s
        // run.
        QVERIFY(s.rig.model->link().clock() > frozen + 0.9);
        const QString frozenValue = s.view->accelerationChart()->legendValue(0);

        pause->click();
        // A single step after resuming is enough for newer frames to move the edge past the frozen
        // time.
        s.rig.step();
        QCOMPARE(s.bannerTitle(), QStringLiteral("Live"));
        QVERIFY(*s.rig.model->link().telemetry().lastHostTime() > frozen);
        // The fake board is steady, so the legend value equals the frozen one even after new
        // frames arrive.
        QCOMPARE(s.view->accelerationChart()->legendValue(0), frozenValue); // same steady board
    }

    void refusedStreamOffersTryAgainEvenWhilePaused() {
        SensorsRig s;
        // The instrument does not answer the stream start, and after 1.5 s the session reports a
        // telemetry error.
        s.rig.device.dropNextReply(MessageType::telemetryStart);
        s.open(0.2);
        // Pausing first shows that the refusal banner and its retry button take precedence over
        // the paused banner.
        s.rig.model->link().setSensorsPaused(true);
        s.rig.run(1.5);
        QVERIFY(s.rig.model->link().session().telemetryError());
        QCOMPARE(s.bannerTitle(), QStringLiteral("Veltoria refused the sensor stream"));
        QCOMPARE(s.child<TickLabel>("detail")->text(),
                 QString::fromStdString(*s.rig.model->link().session().telemetryError()));
        QPushButton* retry = s.view->banner()->retryButton();
        QVERIFY(s.shown(retry));

        retry->click();
        test::settle();
        QVERIFY(!s.rig.model->link().session().telemetryError());
        // Retrying clears the error, and the banner falls back to the paused state, since the
        // pause is still on.
        QCOMPARE(s.bannerTitle(), QStringLiteral("Display paused"));
        QVERIFY(!s.shown(retry));
    }

    void chartsPageHoldsThePartsTheBoardHas_data() {
        QTest::addColumn<bool>("motion");
        QTest::addColumn<bool>("strip");
        QTest::newRow("motion and strip") << true << true;
        QTest::newRow("motion only") << true << false;
        QTest::newRow("strip only") << false << true;
        QTest::newRow("neither") << false << false;
    }
    void chartsPageHoldsThePartsTheBoardHas() {
        QFETCH(bool, motion);
        QFETCH(bool, strip);
        SensorsRig s(board(motion));
        FakeVeltoInstrument::Sensors sensors;
        sensors.veltoStateCode = strip ? 2 : 5;
        s.rig.device.setSensors(sensors);
        s.open(1.0);
        QCOMPARE(s.shown(s.view->accelerationChart()), motion);
        QCOMPARE(s.shown(s.view->rotationChart()), motion);
        QCOMPARE(s.shown(s.view->orientationChart()), motion);
        QCOMPARE(s.shown(s.view->touchPanel()), strip);
        // The health and events panels appear on every row, whatever the board has.
        QVERIFY(s.shown(s.view->healthPanel()));
        QVERIFY(s.shown(s.view->eventsPanel()));
        if (strip) {
            // Beside the orientation chart in a wide window; alone, at most 480 wide.
            QCOMPARE(s.view->touchPanel()->maximumWidth(), motion ? 360 : 480);
            QCOMPARE(s.view->touchPanel()->content().text, std::string("No touch"));
        }
    }

    void touchPanelGoesUnderTheOrientationChartWhenNarrow() {
        SensorsRig s;
        FakeVeltoInstrument::Sensors sensors;
        sensors.veltoStateCode = 2;
        s.rig.device.setSensors(sensors);
        s.open(0.5);
        TouchPanel* touch = s.view->touchPanel();
        QCOMPARE(touch->maximumWidth(), 360);
        // At 900 wide, the touch panel's top lies within 50 pixels of the chart's top, meaning the
        // two sit side by side.
        QVERIFY(touch->y() < s.view->orientationChart()->mapTo(s.view.get(), QPoint()).y() + 50);

        // At 500 wide the width limit is lifted and the panel moves below the chart's bottom edge.
        s.view->resize(500, 1400);
        QCoreApplication::processEvents();
        QCOMPARE(touch->maximumWidth(), QWIDGETSIZE_MAX);
        QVERIFY(touch->mapTo(s.view.get(), QPoint()).y() >
                s.view->orientationChart()->mapTo(s.view.get(), QPoint()).y() +
                    s.view->orientationChart()->height());
    }

    void redrawsAtTheTickWithoutRebuildingWidgets() {
        SensorsRig s;
        s.open(0.5);
        const auto before = s.view->findChildren<QWidget*>();
        const QString device = s.view->healthPanel()->value(5);
        s.rig.run(0.5);
        // The same widget pointers in the same order mean the half second of ticks created and
        // destroyed no widgets.
        QCOMPARE(s.view->findChildren<QWidget*>(), before);
        QVERIFY(s.view->healthPanel()->value(5) != device); // the device time moved on
    }

    void batteryLineOnlyWithoutAReportedStatus_data() {
        QTest::addColumn<bool>("statusFirmware");
        QTest::addColumn<bool>("batteryLine");
        QTest::newRow("firmware reports its status") << true << false;
        QTest::newRow("firmware without status") << false << true;
    }
    void batteryLineOnlyWithoutAReportedStatus() {
        QFETCH(bool, statusFirmware);
        QFETCH(bool, batteryLine);
        FakeVeltoInstrument::Setup setup = test::bluetoothSetup(test::batteryStatus());
        if (!statusFirmware) {
            // Clearing the status bit from the variant gives firmware that never reports a status,
            // which is what makes the battery note appear.
            setup.variant &= static_cast<std::uint8_t>(~VeltoProtocol::variantStatus);
        }
        SensorsRig s(setup);
        // Three seconds leave one second after the first status request, which goes out at two
        // seconds.
        s.open(3.0); // the first status request goes out after two seconds
        QCOMPARE(s.rig.model->link().session().status().has_value(), statusFirmware);
        const QString battery =
            QStringLiteral("Battery: not measured \u2013 this firmware has no battery-voltage "
                           "reading.");
        QCOMPARE(s.view->unavailableNotes()->lines().contains(battery), batteryLine);

        // Disconnected, nothing is known of the battery any more.
        s.rig.model->link().disconnectConfig();
        test::settle();
        // After disconnecting, the battery note appears in both rows.
        QVERIFY(s.view->unavailableNotes()->lines().contains(battery));
    }

    void exportSavesTheHistoryAsItWasWhenAsked() {
        SensorsRig s;
        s.open(0.5);
        // A reset empties the held history, which disables export until new frames arrive.
        s.rig.model->link().resetSensors();
        test::settle();
        QVERIFY(!s.exportButton()->isEnabled()); // nothing held after a reset
        s.rig.run(0.2);
        QVERIFY(s.exportButton()->isEnabled());

        s.exportButton()->click();
        // The expected file is the history at click time. Frames that arrive while the dialog is
        // open must not appear in it.
        const std::string expected = s.rig.model->link().telemetry().csv();
        QCOMPARE(s.files.pending().size(), 1u);
        QCOMPARE(s.files.pending().front().kind, test::FakeFileDialogs::Kind::saveFile);
        QCOMPARE(s.files.pending().front().request.suggestedName,
                 QStringLiteral("velto-sensors.csv"));
        // The button stays disabled while the save request is pending, so a second export cannot
        // start.
        QVERIFY(!s.exportButton()->isEnabled()); // while the dialog is open
        s.rig.run(0.2);                          // the stream goes on meanwhile

        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("velto-sensors.csv"));
        s.files.answer(path);
        QCOMPARE(readAll(path).toStdString(), expected);
        QVERIFY(!s.shown(s.view->csvExport()->errorLabel()));
        QVERIFY(s.exportButton()->isEnabled());
    }

    // A failed write used to look exactly like a successful one.
    void failedWriteIsShownAndCancelStaysSilent() {
        SensorsRig s;
        s.open(0.5);
        QTemporaryDir folder;
        const QString notAFolder = folder.filePath(QStringLiteral("file"));
        // A regular file is made first so that using it as a folder below makes the write fail.
        QFile(notAFolder).open(QIODevice::WriteOnly);

        s.exportButton()->click();
        s.files.answer(notAFolder + QStringLiteral("/velto-sensors.csv"));
        QLabel* error = s.view->csvExport()->errorLabel();
        QVERIFY(s.shown(error));
        QVERIFY(error->text().startsWith(
            QStringLiteral("Could not save \u201Cvelto-sensors.csv\u201D")));

        // A new click hides the old failure at once, before any answer comes.
        s.exportButton()->click();
        QVERIFY(!s.shown(error)); // a new attempt clears the old failure
        // Answering with nullopt is a cancel. It shows no error and enables the button again.
        s.files.answer(std::nullopt);
        QVERIFY(!s.shown(error));
        QVERIFY(s.exportButton()->isEnabled());
    }
};

} // namespace veltoria

QTEST_MAIN(veltoria::SensorsViewTest)
#include "sensors_view_test.moc"
