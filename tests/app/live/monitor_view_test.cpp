#include "app/live/channel_panel.h"
#include "app/live/csv_export.h"
#include "app/live/event_list.h"
#include "app/live/monitor_view.h"
#include "app/look/toggle_switch.h"
#include "tests/app/support/app_model_rig.h"
#include "tests/app/support/fake_file_dialogs.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace veltoria {

using test::AppModelRig;

namespace {

/// The monitor page on screen over a model that listens to the instrument's port 1.
struct MonitorRig {
    explicit MonitorRig(bool connect = true) {
        if (connect) {
            rig.startConnected();
        } else {
            rig.start();
        }
        view = std::make_unique<MonitorView>(*rig.model, files);
        view->resize(900, 900);
        view->show();
    }

    QLabel* line(const char* name) const {
        return view->findChild<QLabel*>(QString::fromLatin1(name));
    }
    ToggleSwitch* box(const QString& text) const {
        for (ToggleSwitch* box : view->findChildren<ToggleSwitch*>()) {
            if (box->text() == text) {
                return box;
            }
        }
        return nullptr;
    }
    QPushButton* button(const char* name) const {
        return view->findChild<QPushButton*>(QString::fromLatin1(name));
    }
    /// The instrument plays `bytes`; the next tick logs them.
    void play(const AppModelRig::Bytes& bytes) {
        rig.play(bytes);
        rig.step();
    }

    AppModelRig rig;
    test::FakeFileDialogs files;
    std::unique_ptr<MonitorView> view;
};

} // namespace

class MonitorViewTest : public QObject {
    Q_OBJECT

private slots:
    void withoutASourceTheHeaderSaysNoneAndTheHintShows() {
        MonitorRig m(false);
        QCOMPARE(m.line("header")->text(),
                 QStringLiteral("Port: none \u00B7 0 events/s \u00B7 0 total \u00B7 0 real-time "
                                "\u00B7 0 SysEx \u00B7 log keeps the last 2000"));
        QVERIFY(m.line("hint")->isVisibleTo(m.view.get()));
        QCOMPARE(m.view->portName(), QStringLiteral("none"));
        QCOMPARE(m.line("channelLine")->text(),
                 QStringLiteral("Showing channel 1 \u00B7 device sends notes on ch 1 \u00B7 taps "
                                "on ch 10 \u00B7 no channel activity yet"));
        QVERIFY(!m.button("export")->isEnabled());

        MonitorRig connected;
        QVERIFY(!connected.line("hint")->isVisibleTo(connected.view.get()));
        QVERIFY(connected.line("header")->text().startsWith(
            QStringLiteral("Port: %1 \u00B7").arg(connected.view->portName())));
        QVERIFY(connected.view->portName() != QStringLiteral("none"));
    }

    void pauseDropsWhatArrivesAndSaysSo() {
        MonitorRig m;
        m.play({0x90, 60, 100});
        QVERIFY(m.button("export")->isEnabled()); // enabled by the first logged message
        m.box(QStringLiteral("Pause"))->click();
        QVERIFY(m.rig.model->monitorPaused());
        m.play({0x90, 62, 100});
        QCOMPARE(m.rig.model->monitor().total, 1);
        QVERIFY(
            m.line("header")->text().endsWith(QStringLiteral(" \u00B7 PAUSED (not recording)")));

        m.box(QStringLiteral("Pause"))->click();
        m.play({0x90, 64, 100});
        QCOMPARE(m.rig.model->monitor().total, 2);
        QVERIFY(!m.line("header")->text().contains(QStringLiteral("PAUSED")));
    }

    void hideSwitchesDecideWhatLaterMessagesEnterTheLog() {
        MonitorRig m;
        ToggleSwitch* realtime = m.box(QStringLiteral("Hide clock / real-time"));
        ToggleSwitch* sysex = m.box(QStringLiteral("Hide Velto sensor SysEx"));
        QVERIFY(realtime->isChecked() && sysex->isChecked());
        m.play({0xF8});
        m.play({0xF0, 0x7D, 0x56, 0x4C, 0x01, 0xF7});
        QVERIFY(m.rig.model->monitor().history.empty());

        realtime->click();
        sysex->click();
        QVERIFY(!m.rig.model->monitor().hideRealtime && !m.rig.model->monitor().hideVeltoSysEx);
        m.play({0xF8});
        m.play({0xF0, 0x7D, 0x56, 0x4C, 0x01, 0xF7});
        QCOMPARE(m.rig.model->monitor().history.size(), 2u); // the earlier ones stay out
        QVERIFY(m.line("channelLine")
                    ->text()
                    .endsWith(
                        QStringLiteral(" \u00B7 2 Velto SysEx (is this Port 2? pick Port 1 for the "
                                       "instrument)")));

        m.button("clear")->click();
        test::settle();
        QVERIFY(m.rig.model->monitor().history.empty());
        QCOMPARE(m.rig.model->monitor().total, 0);
        QVERIFY(!realtime->isChecked() && !sysex->isChecked()); // the switches stay
        QVERIFY(!m.button("export")->isEnabled());
    }

    void channelPanelShowsTheChosenChannel() {
        MonitorRig m;
        m.play({0x92, 60, 100}); // channel 3
        m.play({0x92, 64, 90});
        m.play({0xB2, 121, 0});
        m.play({0xB2, 74, 64});
        m.play({0xB2, 1, 127});
        m.play({0xE2, 0x00, 0x00});
        ChannelPanel* panel = m.view->channelPanel();
        QVERIFY(panel->notes()->chips().isEmpty());

        m.view->findChild<QComboBox*>()->activated(2);
        QCOMPARE(m.rig.model->monitorChannel(), 2);
        test::settle();
        QCOMPARE(panel->notes()->chips(), (QStringList{"C4 v100", "E4 v90"}));
        QStringList labels;
        for (const Meter* meter : panel->meters()) {
            labels << meter->label() + QLatin1Char('=') + meter->text();
        }
        // The instrument's bend range is 24 semitones by default; controller 121 is a mode
        // message.
        QCOMPARE(labels, (QStringList{"Pitch bend=-24.00 st", "Pressure=0", "CC1=127", "CC74=64"}));
        QCOMPARE(panel->meters()[0]->fill(), 0);
        QCOMPARE(panel->meters()[2]->fill(), 1000);
        QVERIFY(m.line("channelLine")->text().startsWith(QStringLiteral("Showing channel 3 ")));
    }

    void newestEventIsOnTopWithTimesFromTheOldest() {
        MonitorRig m;
        m.play({0x90, 60, 100});
        m.rig.scheduler.advance(0.5 - AppModelRig::period);
        m.play({0x80, 60, 0});
        EventList* list = m.view->eventList();
        QCOMPARE(list->model()->rowCount(), 2);
        QCOMPARE(list->timeText(0), QStringLiteral("    0.5000 s"));
        QVERIFY(list->summaryText(0).contains(QStringLiteral("Note Off")));
        QCOMPARE(list->timeText(1), QStringLiteral("    0.0000 s"));
        QVERIFY(list->summaryText(1).contains(QStringLiteral("Note On")));
    }

    void exportWritesTheLogWithThePortName() {
        MonitorRig m;
        m.play({0x90, 60, 100});
        m.button("export")->click();
        QCOMPARE(m.files.pending().front().request.suggestedName,
                 QStringLiteral("velto-midi-log.csv"));
        const std::string expected = m.rig.model->monitor().csv(m.view->portName().toStdString());
        QVERIFY(QString::fromStdString(expected).contains(m.view->portName()));
        m.play({0x90, 62, 100}); // after the click: not in the file

        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("log.csv"));
        m.files.answer(path);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll().toStdString(), expected);
    }

    // A failed write used to pass silently.
    void failedExportIsShown() {
        MonitorRig m;
        m.play({0x90, 60, 100});
        QTemporaryDir folder;
        const QString notAFolder = folder.filePath(QStringLiteral("file"));
        QFile(notAFolder).open(QIODevice::WriteOnly);
        m.button("export")->click();
        m.files.answer(notAFolder + QStringLiteral("/log.csv"));
        QVERIFY(m.view->csvExport()->errorLabel()->isVisibleTo(m.view.get()));
        QVERIFY(m.view->csvExport()->errorLabel()->text().contains(QStringLiteral("log.csv")));
    }
};

} // namespace veltoria

QTEST_MAIN(veltoria::MonitorViewTest)
#include "monitor_view_test.moc"
