/*
 * Tests the instrument screen's widgets, most of them against a started AppModelRig. The status
 * line is checked for connection, motion and MIDI text, the last strike and the header with scale,
 * ring and upside-down mark. InstrumentView itself is checked for one or two columns by width, and
 * for a ring sized so the tilt strip and strength trace stay in view. Further tests cover
 * visibility reporting to the instrument, roll reset, and the Presets card that opens and closes
 * the screen. The helpers build status values and snapshots carrying one strike and its note.
 */
#include "app/instrument/instrument_controls.h"
#include "app/instrument/instrument_entry_card.h"
#include "app/instrument/instrument_ring.h"
#include "app/instrument/instrument_status_line.h"
#include "app/instrument/instrument_view.h"
#include "app/instrument/roll_readout.h"
#include "app/instrument/strength_trace.h"
#include "app/instrument/tilt_strip.h"
#include "app/shell/content_view.h"
#include "app/sound/presets_view.h"
#include "tests/app/support/fake_file_dialogs.h"
#include "tests/app/support/view_support.h"

#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

namespace veltoria {

using test::AppModelRig;
using Values = InstrumentStatusLine::Values;
using Snapshot = InstrumentRunner::Snapshot;

namespace {

Values values(bool live, bool gravity, bool midiOn, int channel) {
    Values v;
    v.live = live;
    v.snapshot.readout.gravityValid = gravity;
    v.midiOn = midiOn;
    v.prefs.channel = channel;
    return v;
}

// The strike has a sector, or none for the ding, plus a velocity; the note that played may be
// absent.
Snapshot struck(std::optional<int> sector, std::optional<SpelledNote> note, int velocity) {
    Snapshot s;
    InstrumentStrike strike;
    strike.sector = sector;
    strike.velocity = velocity;
    s.lastStrike = strike;
    s.lastNote = note;
    return s;
}

} // namespace

} // namespace veltoria

Q_DECLARE_METATYPE(veltoria::InstrumentStatusLine::Values)
Q_DECLARE_METATYPE(veltoria::InstrumentRunner::Snapshot)

namespace veltoria {

class InstrumentViewTest : public QObject {
    Q_OBJECT

private slots:
    void theStatusSaysWhetherMotionArrivesAndWhereNotesGo_data() {
        QTest::addColumn<Values>("values");
        QTest::addColumn<QString>("text");
        // Without a live connection the text says not connected even when the snapshot has
        // gravity. When live but without gravity, it waits for motion.
        QTest::newRow("nothing connected, whatever the snapshot holds")
            << values(false, true, false, 0)
            << "Not connected: connect on Home to see live motion · App-generated MIDI off";
        QTest::newRow("connected, no gravity yet")
            << values(true, false, false, 0) << "Waiting for motion data · App-generated MIDI off";
        // The channel is stored from zero: 0 reads as channel 1, and 15 as 16.
        QTest::newRow("live and playing on channel 1")
            << values(true, true, true, 0)
            << "Motion live · Playing to Veltoria Instrument, channel 1";
        QTest::newRow("channel 16") << values(true, true, true, 15)
                                    << "Motion live · Playing to Veltoria Instrument, channel 16";
    }
    void theStatusSaysWhetherMotionArrivesAndWhereNotesGo() {
        QFETCH(Values, values);
        QFETCH(QString, text);
        QCOMPARE(InstrumentStatusLine::statusText(values), text);
    }

    void theLastStrikeNamesNoteDirectionAndVelocity_data() {
        QTest::addColumn<Snapshot>("snapshot");
        QTest::addColumn<QString>("text"); // empty: not shown
        // Sector 1 is named NE, and a ding strike shows its note and the word ding. Without a
        // note, or with no strike, the line is hidden.
        QTest::newRow("a sector") << struck(1, SpelledNote::parse("Bb3"), 96) << "B♭3  NE  v96";
        QTest::newRow("the ding") << struck(std::nullopt, SpelledNote::ding(50), 40)
                                  << "D3  ding  v40";
        QTest::newRow("a strike without its note") << struck(4, std::nullopt, 60) << "";
        QTest::newRow("no strike yet") << Snapshot() << "";
    }
    void theLastStrikeNamesNoteDirectionAndVelocity() {
        QFETCH(Snapshot, snapshot);
        QFETCH(QString, text);
        InstrumentStatusLine line;
        Values v;
        v.snapshot = snapshot;
        line.setValues(v);
        // The widget is hidden exactly when lastStrikeText yields nothing.
        QCOMPARE(line.lastStrike()->isHidden(), text.isEmpty());
        QCOMPARE(InstrumentStatusLine::lastStrikeText(snapshot).value_or(QString()), text);
        if (!text.isEmpty()) {
            QVERIFY(line.lastStrike()->accessibleName().startsWith(QStringLiteral("Last strike ")));
        }
    }

    void theHeaderNamesTheHandpanAndItsRing() {
        InstrumentStatusLine line;
        Values v;
        v.prefs.scaleID = "no such scale"; // stored by another version: the first scale plays
        v.prefs.dingMIDI = 51;
        v.snapshot.readout.ring = HandpanRing::second;
        line.setValues(v);
        QCOMPARE(line.scaleTitle()->text(), QStringLiteral("E♭ Kurd 9"));
        QCOMPARE(line.ring()->text(), QStringLiteral("Ring 2"));
        // The inverted mark stays hidden until the readout reports upside down.
        QVERIFY(line.inverted()->isHidden());
        v.snapshot.readout.upsideDown = true;
        line.setValues(v);
        QVERIFY(!line.inverted()->isHidden());
        QCOMPARE(line.inverted()->accessibleName(), QStringLiteral("Upside down"));
    }

    void theDemonstrationCountsAsLive() {
        AppModelRig rig;
        // A fresh rig with no connection reads Not connected.
        rig.start();
        InstrumentView view(rig.model->appInstrument(), rig.model->link());
        view.show();
        rig.step();
        QVERIFY(view.statusLine()->status()->text().startsWith(QStringLiteral("Not connected")));
        // After 0.2 s of the demo feed the status reads Motion live, with no device connected.
        rig.model->appInstrument().startDemo();
        rig.run(0.2);
        QVERIFY(view.statusLine()->status()->text().startsWith(QStringLiteral("Motion live")));
    }

    void theColumnsStandSideBySideOnlyOnAWideScreen_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("two");
        // The switch lies between 760 and 761: two columns only from 761 pixels wide.
        QTest::newRow("760") << 760 << false;
        QTest::newRow("761") << 761 << true;
        QTest::newRow("the window's default") << ContentView::defaultSize.width() << true;
    }
    void theColumnsStandSideBySideOnlyOnAWideScreen() {
        QFETCH(int, width);
        QFETCH(bool, two);
        AppModelRig rig;
        rig.start();
        InstrumentView view(rig.model->appInstrument(), rig.model->link());
        view.resize(width, 600);
        view.show();
        QCoreApplication::processEvents();
        QCOMPARE(view.showsTwoColumns(), two);
        const QPoint ring = view.ring()->mapTo(&view, QPoint());
        const QPoint controls = view.controls()->mapTo(&view, QPoint());
        if (two) {
            // In two columns the controls keep their fixed width and lie right of the ring; in one
            // they lie below it.
            QCOMPARE(view.controls()->width(), InstrumentView::controlsWidth);
            QVERIFY(controls.x() > ring.x() + view.ring()->width());
        } else {
            QVERIFY(controls.y() > ring.y() + view.ring()->height());
        }
    }

    // The ring used to take its size from the width alone, which left its lower part, the
    // tilt strip and the push trace below the fold of a short window.
    void theRingLeavesTheStripAndTheTraceInView_data() {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("side"); // 0: whatever keeps the trace in view
        // A side of 0 expects no exact size, only that the ring, strip and trace fit the viewport
        // without scrolling and the ring stays at least the floor size.
        QTest::newRow("short, two columns") << QSize(960, 540) << 0;
        QTest::newRow("short, one column") << QSize(700, 520) << 0;
        QTest::newRow("tall: as large as ever") << QSize(980, 1200) << InstrumentRing::maximumSide;
        QTest::newRow("too short: the smallest ring")
            << QSize(960, 300) << InstrumentView::smallestFittedRing;
    }
    void theRingLeavesTheStripAndTheTraceInView() {
        QFETCH(QSize, size);
        QFETCH(int, side);
        AppModelRig rig;
        rig.start();
        InstrumentView view(rig.model->appInstrument(), rig.model->link());
        view.resize(size);
        view.show();
        test::settle();
        const QRectF canvas = view.ring()->canvas();
        if (side != 0) {
            // An exact side is expected: the maximum in a tall window, and the smallest fitted
            // ring when even that cannot keep the trace in view.
            QCOMPARE(canvas.width(), double(side));
            return;
        }
        QWidget* viewport = view.viewport();
        // Maps a y inside a widget into viewport coordinates, so each bottom can be compared with
        // the viewport's height.
        const auto bottom = [&](const QWidget* widget, double y) {
            return widget->mapTo(viewport, QPointF(0, y)).y();
        };
        QVERIFY(bottom(view.ring(), canvas.bottom()) <= viewport->height());
        QVERIFY(bottom(view.tiltStrip(), view.tiltStrip()->height()) <= viewport->height());
        QVERIFY(bottom(view.strengthTrace(), view.strengthTrace()->height()) <= viewport->height());
        QCOMPARE(view.verticalScrollBar()->value(), 0);
        QVERIFY(canvas.width() >= InstrumentView::smallestFittedRing);
    }

    void beingOnScreenAsksForTheInstrumentsAttention() {
        AppModelRig rig;
        rig.start();
        const AppInstrument& instrument = rig.model->appInstrument();
        // The view is held in a unique_ptr so it can be destroyed while still shown.
        auto view = std::make_unique<InstrumentView>(rig.model->appInstrument(), rig.model->link());
        QVERIFY(!instrument.instrumentVisible());
        view->show();
        QVERIFY(instrument.instrumentVisible());
        view->hide();
        QVERIFY(!instrument.instrumentVisible());
        view->show();
        // Destroying a shown view must clear the flag just as hiding does.
        view.reset();
        QVERIFY(!instrument.instrumentVisible());
    }

    void resetZeroesTheRollAtOnce() {
        AppModelRig rig;
        rig.start();
        InstrumentView view(rig.model->appInstrument(), rig.model->link());
        view.show();
        // A second of samples 0.01 s apart, with 90 in the third component of the second vector,
        // moves the roll off +0°.
        for (int i = 0; i < 100; ++i) {
            rig.model->appInstrument().runner().process(10 + i * 0.01, {0, 0, 1}, {0, 0, 90},
                                                        std::nullopt, 0);
        }
        rig.step();
        QVERIFY(view.rollReadout()->total()->text() != QStringLiteral("+0°"));
        // After reset, both the model's roll and the readout must read zero without any further
        // samples.
        view.rollReadout()->resetButton()->click();
        test::settle();
        QCOMPARE(rig.model->appInstrument().instrumentSnapshot().readout.roll, 0.0);
        QCOMPARE(view.rollReadout()->total()->text(), QStringLiteral("+0°"));
    }

    void theCardOpensTheScreenOnThePresetsTabAgainAndAgain() {
        AppModelRig rig;
        rig.start();
        test::FakeFileDialogs files;
        ContentView window(*rig.model, rig.scheduler, files,
                           LaunchOptions::parse({"--skip-splash"}));
        window.show();
        rig.model->setTab(AppTab::presets);
        test::settle();
        PresetsView* presets = window.presets();
        auto* card = presets->findChild<InstrumentEntryCard*>();
        QVERIFY(card);
        QVERIFY(card->isVisible());

        // Two visits check that the card works again after the screen has been closed and deleted.
        for (int visit = 0; visit < 2; ++visit) {
            card->openButton()->click();
            test::settle();
            QVERIFY(presets->instrumentScreen());
            QVERIFY(presets->instrumentScreen()->isVisible());
            QCOMPARE(presets->title(), QStringLiteral("Instrument"));
            QVERIFY(rig.model->appInstrument().instrumentVisible());

            presets->backButton()->click();
            test::settle();
            // Deferred deletes must run before the closed screen is gone, so the null check can
            // pass.
            test::runDeferredDeletes();
            QVERIFY(!presets->instrumentScreen());
            QVERIFY(!rig.model->appInstrument().showInstrument());
            QVERIFY(!rig.model->appInstrument().instrumentVisible());
            QCOMPARE(presets->title(), QStringLiteral("Presets"));
        }

        // Another tab takes the screen off screen, but keeps it pushed.
        card->openButton()->click();
        test::settle();
        rig.model->setTab(AppTab::home);
        test::settle();
        QVERIFY(presets->instrumentScreen());
        QVERIFY(!rig.model->appInstrument().instrumentVisible());
    }

    void theCardsWordsWrapBesideAButtonOfFixedSize() {
        AppModelRig rig;
        rig.start();
        InstrumentEntryCard card(rig.model->appInstrument());
        // heightForWidth is non-positive when the card has no height-for-width, and then 200 is
        // used instead.
        card.resize(360, card.heightForWidth(360) > 0 ? card.heightForWidth(360) : 200);
        card.show();
        QCoreApplication::processEvents();
        QPushButton* button = card.openButton();
        QCOMPARE(button->size(), button->sizeHint());
        // The button's right edge lies past the description's, so the words wrap beside the button
        // rather than under it.
        QVERIFY(button->geometry().right() > card.description()->geometry().right());
        const int line = QFontMetrics(card.description()->font()).lineSpacing();
        // At 360 pixels wide the description must wrap to at least two lines.
        QVERIFY(card.description()->height() >= 2 * line);
    }
};

} // namespace veltoria

QTEST_MAIN(veltoria::InstrumentViewTest)
#include "instrument_view_test.moc"
