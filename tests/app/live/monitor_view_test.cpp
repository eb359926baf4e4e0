/*
 * Drives the live MIDI monitor page through its widgets over a test model and checks the header,
 * hint, channel line, log and CSV export. MonitorRig starts a model, either connected or only
 * started, and shows a MonitorView over its link, its sound and a fake file-dialog service. Each
 * play hands bytes to the fake instrument and then steps one tick, so the bytes reach the monitor.
 * EventCounter filters every application event and counts paints and layout requests, which lets
 * one test show that a busy tick redraws only the log. Tests find widgets by object name, or find
 * toggle switches by their visible text.
 */
#include "app/live/channel_panel.h"
#include "app/live/csv_export.h"
#include "app/live/event_list.h"
#include "app/live/monitor_view.h"
#include "app/live/tick_label.h"
#include "app/look/toggle_switch.h"
#include "tests/app/support/app_model_rig.h"
#include "tests/app/support/fake_file_dialogs.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <vector>

namespace veltoria {

using test::AppModelRig;

namespace {

/// The monitor page on screen over a model that listens to the instrument's port 1.
struct MonitorRig {
    // With connect false the model is only started, which gives the page with no port that the
    // first test checks.
    explicit MonitorRig(bool connect = true) {
        if (connect) {
            rig.startConnected();
        } else {
            rig.start();
        }
        // The view is built after the rig has started. It shares the fake dialogs, so a test can
        // later answer the save request an export click opens.
        view = std::make_unique<MonitorView>(rig.model->link(), rig.model->sound(), files);
        view->resize(900, 900);
        view->show();
    }

    QWidget* line(const char* name) const {
        return view->findChild<QWidget*>(QString::fromLatin1(name));
    }
    /// The text of the line `name`, a label or a tick label.
    QString text(const char* name) const {
        QWidget* widget = line(name);
        // The named line can be a QLabel or a TickLabel, so both casts are tried in turn.
        if (const auto* label = qobject_cast<QLabel*>(widget)) {
            return label->text();
        }
        const auto* tick = qobject_cast<TickLabel*>(widget);
        // Any other widget, or no widget with that name, yields an empty string, so a comparison
        // fails instead of dereferencing null.
        return tick != nullptr ? tick->text() : QString();
    }
    ToggleSwitch* box(const QString& text) const {
        // The match is on the exact visible text, and the first switch that matches is returned.
        // Any text the page does not show gives nullptr.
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
        // The step is needed because the monitor records only what a tick delivers. Without it the
        // bytes would stay queued in the rig.
        rig.step();
    }

    AppModelRig rig;
    test::FakeFileDialogs files;
    std::unique_ptr<MonitorView> view;
};

/// Counts what the application's widgets are asked to do: paint events, each with the widget it
/// went to and its children, and layout requests.
class EventCounter : public QObject {
public:
    // Installed on the application, the filter sees events for every widget, not only the view.
    // Removing it in the destructor ends counting when the counter leaves scope.
    EventCounter() { qApp->installEventFilter(this); }
    ~EventCounter() override { qApp->removeEventFilter(this); }

    /// The paint events `widget` or any widget inside it received.
    int paints(const QWidget* widget) const {
        int count = 0;
        for (const QObject* painted : painted_) {
            // Walks up the parent chain, so a paint sent to a child also counts for any ancestor
            // passed in. The break counts each event at most once.
            for (const QObject* at = painted; at != nullptr; at = at->parent()) {
                if (at == widget) {
                    ++count;
                    break;
                }
            }
        }
        return count;
    }
    int layoutRequests() const { return layoutRequests_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Returning false lets every event go on to its widget, so counting never changes what is
        // drawn or laid out.
        if (event->type() == QEvent::Paint) {
            painted_.push_back(watched);
        } else if (event->type() == QEvent::LayoutRequest) {
            ++layoutRequests_;
        }
        return false;
    }

private:
    // Keeps one entry per paint event in arrival order, with repeats kept, so two paints of the
    // same viewport count as two.
    std::vector<const QObject*> painted_;
    int layoutRequests_ = 0;
};

} // namespace

class MonitorViewTest : public QObject {
    Q_OBJECT

private slots:
    void withoutASourceTheHeaderSaysNoneAndTheHintShows() {
        MonitorRig m(false);
        // With no port every counter reads 0, and the header states the log's 2000-message limit.
        QCOMPARE(m.text("header"),
                 QStringLiteral("Port: none \u00B7 0 events/s \u00B7 0 total \u00B7 0 real-time "
                                "\u00B7 0 SysEx \u00B7 log keeps the last 2000"));
        // isVisibleTo the view depends only on the page's own show and hide state, not on whether
        // the window is mapped.
        QVERIFY(m.line("hint")->isVisibleTo(m.view.get()));
        QCOMPARE(m.view->portName(), QStringLiteral("none"));
        QCOMPARE(m.text("channelLine"),
                 QStringLiteral("Showing channel 1 \u00B7 device sends notes on ch 1 \u00B7 taps "
                                "on ch 10 \u00B7 no channel activity yet"));
        QVERIFY(!m.button("export")->isEnabled());

        // A connected rig is the contrast. The hint hides, and the header begins with whatever
        // port name the view reports.
        MonitorRig connected;
        QVERIFY(!connected.line("hint")->isVisibleTo(connected.view.get()));
        QVERIFY(connected.text("header").startsWith(
            QStringLiteral("Port: %1 \u00B7").arg(connected.view->portName())));
        QVERIFY(connected.view->portName() != QStringLiteral("none"));
    }

    void pauseDropsWhatArrivesAndSaysSo() {
        MonitorRig m;
        m.play({0x90, 60, 100});
        QVERIFY(m.button("export")->isEnabled()); // enabled by the first logged message
        m.box(QStringLiteral("Pause"))->click();
        QVERIFY(m.rig.model->link().monitorPaused());
        m.play({0x90, 62, 100});
        // The total stays at 1: a message played while paused is dropped from the count, not just
        // from the display.
        QCOMPARE(m.rig.model->link().monitor().total, 1);
        QVERIFY(m.text("header").endsWith(QStringLiteral(" \u00B7 PAUSED (not recording)")));

        m.box(QStringLiteral("Pause"))->click();
        m.play({0x90, 64, 100});
        // After resuming the total is 2, not 3, because the message played during the pause was
        // never counted.
        QCOMPARE(m.rig.model->link().monitor().total, 2);
        QVERIFY(!m.text("header").contains(QStringLiteral("PAUSED")));
    }

    void hideSwitchesDecideWhatLaterMessagesEnterTheLog() {
        MonitorRig m;
        ToggleSwitch* realtime = m.box(QStringLiteral("Hide clock / real-time"));
        ToggleSwitch* sysex = m.box(QStringLiteral("Hide Velto sensor SysEx"));
        // Both hide switches start on, so the clock byte 0xF8 and the SysEx message played next
        // are filtered out before they reach the history.
        QVERIFY(realtime->isChecked() && sysex->isChecked());
        m.play({0xF8});
        m.play({0xF0, 0x7D, 0x56, 0x4C, 0x01, 0xF7});
        QVERIFY(m.rig.model->link().monitor().history.empty());

        realtime->click();
        sysex->click();
        QVERIFY(!m.rig.model->link().monitor().hideRealtime &&
                !m.rig.model->link().monitor().hideVeltoSysEx);
        m.play({0xF8});
        m.play({0xF0, 0x7D, 0x56, 0x4C, 0x01, 0xF7});
        // Only the two messages played after the switches went off are held. Turning a filter off
        // does not bring back what it dropped.
        QCOMPARE(m.rig.model->link().monitor().history.size(), 2u); // the earlier ones stay out
        QVERIFY(m.text("channelLine")
                    .endsWith(
                        QStringLiteral(" \u00B7 2 Velto SysEx (is this Port 2? pick Port 1 for the "
                                       "instrument)")));

        m.button("clear")->click();
        // settle lets the updates queued by the clear reach the widgets before they are checked.
        test::settle();
        QVERIFY(m.rig.model->link().monitor().history.empty());
        QCOMPARE(m.rig.model->link().monitor().total, 0);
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

        // Emitting activated mimics the user's choice. Index 2 is channel 3: the model numbers
        // channels from 0, while the channel line counts from 1.
        m.view->findChild<QComboBox*>()->activated(2);
        QCOMPARE(m.rig.model->link().monitorChannel(), 2);
        test::settle();
        QCOMPARE(panel->notes()->chips(), (QStringList{"C4 v100", "E4 v90"}));
        QStringList labels;
        for (const Meter* meter : panel->meters()) {
            labels << meter->label() + QLatin1Char('=') + meter->text();
        }
        // The instrument's bend range is 24 semitones by default; controller 121 is a mode
        // message.
        QCOMPARE(labels, (QStringList{"Pitch bend=-24.00 st", "Pressure=0", "CC1=127", "CC74=64"}));
        // Bend bytes 0x00 0x00 are the lowest bend, so the meter shows -24.00 st with fill 0. CC1
        // at 127 is full scale, so its fill is 1000.
        QCOMPARE(panel->meters()[0]->fill(), 0);
        QCOMPARE(panel->meters()[2]->fill(), 1000);
        QVERIFY(m.text("channelLine").startsWith(QStringLiteral("Showing channel 3 ")));
    }

    void newestEventIsOnTopWithTimesFromTheOldest() {
        MonitorRig m;
        m.play({0x90, 60, 100});
        // The advance stops one period short because play's own step adds that period, which puts
        // the Note Off exactly 0.5 s after the Note On.
        m.rig.scheduler.advance(0.5 - AppModelRig::period);
        m.play({0x80, 60, 0});
        EventList* list = m.view->eventList();
        // Row 0 holds the newest event, and its time is measured from the oldest one held.
        QCOMPARE(list->model()->rowCount(), 2);
        QCOMPARE(list->timeText(0), QStringLiteral("    0.5000 s"));
        QVERIFY(list->summaryText(0).contains(QStringLiteral("Note Off")));
        QCOMPARE(list->timeText(1), QStringLiteral("    0.0000 s"));
        QVERIFY(list->summaryText(1).contains(QStringLiteral("Note On")));
    }

    // A busy player's notes used to lay the whole page out again at every tick, and repaint it
    // more often than the tick.
    void aBusyTickRepaintsTheLogOnceAndLaysOutNothing() {
        MonitorRig m;
        const auto playPairs = [&m](int pairs) {
            for (int i = 0; i < pairs; ++i) {
                m.rig.play({0x90, 60, 100});
                m.rig.play({0x80, 60, 0});
            }
        };
        // A full log, whose length no longer changes, drawn and laid out.
        playPairs(DeviceLink::monitorHistoryLimit);
        // Two rounds of tick plus event processing let the layout and paints caused by filling the
        // log finish before counting starts.
        for (int settled = 0; settled < 2; ++settled) {
            m.rig.step();
            QCoreApplication::processEvents();
        }
        // The counter is made only now, so paints from building and filling the page are not
        // counted.
        EventCounter counter;
        playPairs(300); // 600 notes in one tick: the counters change, the held notes do not
        m.rig.step();
        QCoreApplication::processEvents(); // the repaints the tick asked for
        // Each pair ends its own note, so no note stays held. That leaves the channel panel
        // unpainted, while the log viewport gets exactly one paint for the whole tick.
        QCOMPARE(counter.paints(m.view->eventList()->viewport()), 1);
        QCOMPARE(counter.paints(m.view->channelPanel()), 0);
        QCOMPARE(counter.layoutRequests(), 0);
        // 4000 earlier messages plus 600 this tick give 4600 total, while the log still holds only
        // its last 2000.
        QVERIFY(m.text("header").contains(QStringLiteral(" 4600 total")));
    }

    void exportWritesTheLogWithThePortName() {
        MonitorRig m;
        m.play({0x90, 60, 100});
        m.button("export")->click();
        // The click only opens a save request with a suggested name. Nothing is written until the
        // test answers it.
        QCOMPARE(m.files.pending().front().request.suggestedName,
                 QStringLiteral("velto-midi-log.csv"));
        // The expected text is taken at click time, with the view's port name passed in.
        const std::string expected =
            m.rig.model->link().monitor().csv(m.view->portName().toStdString());
        QVERIFY(QString::fromStdString(expected).contains(m.view->portName()));
        m.play({0x90, 62, 100}); // after the click: not in the file

        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("log.csv"));
        // Answering the pending request with a path performs the write.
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
        // A regular file is created here so that a path beneath it cannot be created and the write
        // must fail.
        QFile(notAFolder).open(QIODevice::WriteOnly);
        m.button("export")->click();
        m.files.answer(notAFolder + QStringLiteral("/log.csv"));
        // The error label must become visible and name the file the user picked.
        QVERIFY(m.view->csvExport()->errorLabel()->isVisibleTo(m.view.get()));
        QVERIFY(m.view->csvExport()->errorLabel()->text().contains(QStringLiteral("log.csv")));
    }
};

} // namespace veltoria

QTEST_MAIN(veltoria::MonitorViewTest)
#include "monitor_view_test.moc"
