/*
 * Qt Test cases for InstrumentControls. ControlsRig optionally stores preferences in the rig's
 * settings, starts an unconnected model and shows the controls over its AppInstrument. Tests
 * either act on one widget and check that the model's prefs, the stored copy and the runner all
 * match, or change the model and check the widgets follow without writing anything back.
 * Table-driven cases carry lambdas and UpAxis values through QTest columns, which is why those
 * types are declared as metatypes. Other cases feed motion samples straight to the runner to drive
 * the pose and north buttons, and make the MIDI backend fail on demand.
 */
#include "app/instrument/instrument_controls.h"
#include "app/instrument/pref_slider.h"
#include "app/look/failure_note.h"
#include "app/look/segment_button.h"
#include "app/look/stepper.h"
#include "app/look/toggle_switch.h"
#include "tests/app/support/app_model_rig.h"
#include "tests/app/support/view_support.h"
#include "tests/kit/instrument/motion_stream.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>
#include <QToolButton>

#include <functional>

namespace veltoria {

using test::AppModelRig;
using test::TiltedBoard;

namespace {

using Act = std::function<void(InstrumentControls&)>;
using Edit = std::function<void(InstrumentPrefs&)>;

// Preferences far from the defaults, so that a control that wrote more than its own field
// would show.
InstrumentPrefs unusual() {
    // Every field differs from its default, so a comparison with this value plus one edit shows
    // any extra write.
    InstrumentPrefs p;
    p.scaleID = "pygmy";
    // MIDI 52 reads as E3 in the ding picker.
    p.dingMIDI = 52;
    p.layout = HandpanLayout::alternating;
    // Channels are zero-based: channel 6 reads "Channel 7".
    p.channel = 6;
    p.gate = 1.25;
    // 1.1 g sits at slider position 18; with position 4 giving 0.4 g, the Threshold slider steps
    // 0.05 g.
    p.settings.accelThreshold = 1.1;
    p.settings.swingThreshold = 200;
    p.settings.fullVelocityRatio = 6;
    p.settings.debounce = 0.04;
    p.settings.refractory = 0.3;
    p.settings.tapAssist = false;
    p.settings.ring2Tilt = 40;
    p.settings.dingTilt = 75;
    p.settings.mounting = Mounting::hanging;
    p.settings.up = UpAxis::minusY();
    p.settings.northOffset = 2;
    return p;
}

// Finds the PrefSlider by its visible label and sets the inner QSlider's position, not a value in
// the preference's units.
void moveSlider(InstrumentControls& c, const char* label, int position) {
    c.slider(QString::fromUtf8(label))->slider()->setValue(position);
}

void choose(QComboBox* box, int index) {
    // setCurrentIndex does not emit activated, the signal a user's pick emits, so it is emitted by
    // hand to act as a user would.
    box->setCurrentIndex(index);
    emit box->activated(index);
}

// The controls on screen over a model that is not connected.
struct ControlsRig {
    explicit ControlsRig(const std::optional<InstrumentPrefs>& prefs = std::nullopt) {
        // Saving before start lets the model load these prefs as it starts, so the controls open
        // on them.
        if (prefs) {
            prefs->save(rig.settings);
        }
        rig.start();
        controls = std::make_unique<InstrumentControls>(rig.model->appInstrument());
        controls->show();
        // Lets queued refreshes run so the widgets show the model's state before a test acts.
        test::settle();
    }
    AppInstrument& instrument() { return rig.model->appInstrument(); }
    // A missing key and stored data that fails to decode both give std::nullopt, so either fails a
    // comparison with a stored value.
    std::optional<InstrumentPrefs> stored() const {
        const auto data = rig.settings.dataValue(std::string(InstrumentPrefs::key));
        const Result<InstrumentPrefs> prefs =
            data ? InstrumentPrefs::decode(*data) : Result<InstrumentPrefs>(Failure{});
        return prefs.ok() ? std::optional(*prefs) : std::nullopt;
    }

    AppModelRig rig;
    std::unique_ptr<InstrumentControls> controls;
};

} // namespace

} // namespace veltoria

Q_DECLARE_METATYPE(veltoria::Act)
Q_DECLARE_METATYPE(veltoria::Edit)
Q_DECLARE_METATYPE(veltoria::UpAxis)

namespace veltoria {

class InstrumentControlsTest : public QObject {
    Q_OBJECT

private slots:
    // The channel label counts from 1, and the up picker starts with six fixed axes and no custom
    // pose.
    void theDefaultsReadAsTheyAreSet() {
        ControlsRig t;
        InstrumentControls& c = *t.controls;
        QCOMPARE(c.scalePicker()->currentText(), QStringLiteral("Kurd"));
        QCOMPARE(c.dingPicker()->currentText(), QStringLiteral("D3"));
        QVERIFY(c.layoutSegments()[0]->isChecked() && !c.layoutSegments()[1]->isChecked());
        QCOMPARE(c.toneFields()->text(), QStringLiteral("A3 B♭3 C4 D4 E4 F4 G4 A4"));
        QCOMPARE(c.mountingSegments()[0]->text(), QStringLiteral("On a stick"));
        QVERIFY(c.mountingSegments()[0]->isChecked());
        const std::pair<const char*, const char*> sliders[] = {
            {"Threshold", "0.60 g"}, {"Swing", "120 °/s"},      {"Sensitivity", "127 at 4.0×"},
            {"Debounce", "20 ms"},   {"Refractory", "150 ms"},  {"Ring 2 from", "30°"},
            {"Ding from", "60°"},    {"Note length", "0.40 s"},
        };
        for (const auto& [label, value] : sliders) {
            QCOMPARE(c.slider(QString::fromUtf8(label))->valueText()->text(),
                     QString::fromUtf8(value));
        }
        QVERIFY(c.tapCountSwitch()->isChecked());
        QCOMPARE(c.upPicker()->currentText(), QStringLiteral("+Z"));
        QCOMPARE(c.upPicker()->count(), 6);
        QCOMPARE(c.northLine()->text(),
                 QStringLiteral("N is where the board's +X axis points, turned 0°."));
        QVERIFY(!c.midiSwitch()->isChecked());
        QVERIFY(c.midiError()->isHidden());
        QCOMPARE(c.channelLabel()->text(), QStringLiteral("Channel 1"));
    }

    // Each row pairs a user action on one control with the single edit to unusual() it must cause.
    void eachControlWritesItsOwnFieldAtOnce_data() {
        QTest::addColumn<Act>("act");
        QTest::addColumn<Edit>("edit");
        const auto row = [](const char* name, Act act, Edit edit) {
            QTest::newRow(name) << act << edit;
        };
        row(
            "threshold", [](auto& c) { moveSlider(c, "Threshold", 4); },
            [](auto& p) { p.settings.accelThreshold = 0.4; });
        // Swing position 0 is 40 °/s, and Sensitivity position 13 is a ratio of 8.
        row(
            "swing", [](auto& c) { moveSlider(c, "Swing", 0); },
            [](auto& p) { p.settings.swingThreshold = 40; });
        row(
            "sensitivity", [](auto& c) { moveSlider(c, "Sensitivity", 13); },
            [](auto& p) { p.settings.fullVelocityRatio = 8; });
        row(
            "debounce", [](auto& c) { moveSlider(c, "Debounce", 0); },
            [](auto& p) { p.settings.debounce = 0; });
        // Refractory steps 0.01 s from 0.05 s, so position 45 gives 0.50 s.
        row(
            "refractory", [](auto& c) { moveSlider(c, "Refractory", 45); },
            [](auto& p) { p.settings.refractory = 0.05 + 45 * 0.01; });
        row(
            "ring 2", [](auto& c) { moveSlider(c, "Ring 2 from", 0); },
            [](auto& p) { p.settings.ring2Tilt = 10; });
        // Ding position 14 gives 90°; Note length position 1 gives 0.1 s.
        row(
            "ding", [](auto& c) { moveSlider(c, "Ding from", 14); },
            [](auto& p) { p.settings.dingTilt = 90; });
        row(
            "note length", [](auto& c) { moveSlider(c, "Note length", 1); },
            [](auto& p) { p.gate = 0.1; });
        // A click flips tap assist from unusual()'s false to true.
        row(
            "tap count", [](auto& c) { c.tapCountSwitch()->click(); },
            [](auto& p) { p.settings.tapAssist = true; });
        row(
            "mounting", [](auto& c) { c.mountingSegments()[2]->click(); },
            [](auto& p) { p.settings.mounting = Mounting::free; });
        // Segment 0 is clockwise, not the alternating layout unusual() holds.
        row(
            "layout", [](auto& c) { c.layoutSegments()[0]->click(); },
            [](auto& p) { p.layout = HandpanLayout::clockwise; });
        // Up index 3 is −X; ding index 0 is MIDI 40; one increase moves channel 6 to 7.
        row(
            "up axis", [](auto& c) { choose(c.upPicker(), 3); },
            [](auto& p) { p.settings.up = UpAxis::minusX(); });
        row(
            "ding note", [](auto& c) { choose(c.dingPicker(), 0); },
            [](auto& p) { p.dingMIDI = 40; });
        row(
            "channel", [](auto& c) { c.channelStepper()->increaseButton()->click(); },
            [](auto& p) { p.channel = 7; });
    }
    void eachControlWritesItsOwnFieldAtOnce() {
        QFETCH(Act, act);
        QFETCH(Edit, edit);
        ControlsRig t(unusual());
        act(*t.controls);
        InstrumentPrefs expected = unusual();
        edit(expected);
        // The edit must already be in the model, the stored copy and the runner's settings,
        // instrument and channel with no settle, and no other field may change.
        QCOMPARE(t.instrument().instrumentPrefs(), expected);
        QCOMPARE(t.stored(), std::optional(expected));
        QCOMPARE(t.instrument().runner().settings(), expected.settings);
        QCOMPARE(t.instrument().runner().instrument(), expected.instrument());
        QCOMPARE(t.instrument().runner().channel(), expected.channel);
    }

    void aRefreshFromTheModelNeverWritesBack() {
        ControlsRig t;
        QSignalSpy announced(&t.instrument(), &Feature::changed);
        // Assigned once through the model; the spy should see only this one change.
        t.instrument().setInstrumentPrefs(unusual());
        const std::vector<std::uint8_t> marker = {'m'};
        // A marker byte replaces the stored prefs, so any later save by the controls would
        // overwrite it and show.
        t.rig.settings.setData(std::string(InstrumentPrefs::key), marker);
        test::settle();

        InstrumentControls& c = *t.controls;
        QCOMPARE(c.scalePicker()->currentText(), QStringLiteral("Pygmy"));
        QCOMPARE(c.dingPicker()->currentText(), QStringLiteral("E3"));
        QCOMPARE(c.slider("Threshold")->valueText()->text(), QStringLiteral("1.10 g"));
        // The slider's position follows as well as its label.
        QCOMPARE(c.slider("Threshold")->slider()->value(), 18);
        QCOMPARE(c.upPicker()->currentText(), QStringLiteral("−Y"));
        QCOMPARE(c.channelLabel()->text(), QStringLiteral("Channel 7"));
        QVERIFY(!c.tapCountSwitch()->isChecked());
        // Nothing was assigned or stored while the controls caught up.
        QCOMPARE(announced.count(), 1);
        QCOMPARE(t.rig.settings.dataValue(std::string(InstrumentPrefs::key)),
                 std::optional(marker));
        QCOMPARE(t.instrument().instrumentPrefs(), unusual());
    }

    void aScaleComesWithItsOwnDing() {
        ControlsRig t;
        InstrumentControls& c = *t.controls;
        QSignalSpy announced(&t.instrument(), &Feature::changed);
        // Index 3 is hijaz; choosing it also sets that scale's ding, MIDI 45, read as A2, so
        // changed is emitted twice.
        choose(c.scalePicker(), 3);
        QCOMPARE(t.instrument().instrumentPrefs().scaleID, std::string("hijaz"));
        QCOMPARE(t.instrument().instrumentPrefs().dingMIDI, 45);
        QCOMPARE(announced.count(), 2); // the scale, then its ding
        test::settle();
        QCOMPARE(c.dingPicker()->currentText(), QStringLiteral("A2"));
        QCOMPARE(c.toneFields()->text(), QStringLiteral("E3 G3 A3 B♭3 C♯4 D4 E4 G4"));

        // Another ding keeps the scale and spells it anew.
        choose(c.dingPicker(), c.dingPicker()->findData(50));
        test::settle();
        QCOMPARE(t.instrument().instrumentPrefs().scaleID, std::string("hijaz"));
        QCOMPARE(c.toneFields()->text(), QStringLiteral("A3 C4 D4 E♭4 F♯4 G4 A4 C5"));

        // The scale already chosen leaves the ding alone.
        choose(c.scalePicker(), 3);
        QCOMPARE(t.instrument().instrumentPrefs().dingMIDI, 50);
    }

    void aFreeBoardHasNoSwing() {
        ControlsRig t;
        InstrumentControls& c = *t.controls;
        // Free mounting, segment 2, disables the Swing slider but keeps its 120 °/s on screen;
        // segment 1 enables it again.
        c.mountingSegments()[2]->click();
        test::settle();
        QVERIFY(!c.slider("Swing")->isEnabled());
        QCOMPARE(c.slider("Swing")->valueText()->text(), QStringLiteral("120 °/s"));
        c.mountingSegments()[1]->click();
        test::settle();
        QVERIFY(c.slider("Swing")->isEnabled());
    }

    void theDingAngleAtItsEndSwitchesTheDingOff() {
        ControlsRig t;
        PrefSlider* ding = t.controls->slider("Ding from");
        // The slider's last position reads "off", and one below it reads 85°.
        ding->slider()->setValue(ding->slider()->maximum());
        test::settle();
        QCOMPARE(ding->valueText()->text(), QStringLiteral("off"));
        ding->slider()->setValue(ding->slider()->maximum() - 1);
        test::settle();
        QCOMPARE(ding->valueText()->text(), QStringLiteral("85°"));
    }

    void thePoseButtonsFollowWhatTheInstrumentSensed() {
        ControlsRig t;
        InstrumentControls& c = *t.controls;
        t.instrument().setInstrumentVisible(true);
        // Both buttons stay disabled until the runner has sensed a still pose or a strike.
        QVERIFY(!c.poseButton()->isEnabled());
        QVERIFY(!c.northButton()->isEnabled());

        InstrumentRunner& runner = t.instrument().runner();
        double time = 10;
        // Feeds the runner samples every 0.01 s for the given seconds, advancing the shared time
        // so later holds continue where earlier ones stopped.
        const auto hold = [&](const Vec3& accel, double seconds) {
            for (int i = 0; i < static_cast<int>(seconds * 100); ++i, time += 0.01) {
                runner.process(time, accel, {}, std::nullopt, time);
            }
        };
        // One second still, tilted 10°, enables the pose button but not north, which needs a
        // strike.
        hold(TiltedBoard(10).gravity, 1);
        t.rig.step();
        QVERIFY(c.poseButton()->isEnabled());
        QVERIFY(!c.northButton()->isEnabled());

        // A single push at 90° followed by 0.3 s of rest counts as a strike, enabling north; using
        // it turns the line to 90°.
        hold(TiltedBoard(10).push(90, 1.5), 0.01);
        hold(TiltedBoard(10).gravity, 0.3);
        t.rig.step();
        QVERIFY(c.northButton()->isEnabled());
        c.northButton()->click();
        test::settle();
        QCOMPARE(c.northLine()->text(),
                 QStringLiteral("N is where the board's +X axis points, turned 90°."));
        QVERIFY(!c.northButton()->isEnabled()); // once per strike

        // Setting the pose adds a seventh "Set pose" entry and resets the north turn to 0°.
        c.poseButton()->click();
        test::settle();
        QCOMPARE(c.upPicker()->count(), 7);
        QCOMPARE(c.upPicker()->currentText(), QStringLiteral("Set pose"));
        QVERIFY(c.northLine()->text().endsWith(QStringLiteral("points, turned 0°.")));
        // A fixed axis takes the custom one's place, which then goes from the menu.
        choose(c.upPicker(), 0);
        test::settle();
        QCOMPARE(c.upPicker()->count(), 6);
        QCOMPARE(t.instrument().instrumentPrefs().settings.up, UpAxis::plusZ());

        // A strike the snapshot places in no sector, the ding, leaves the north button disabled.
        hold(TiltedBoard(70).gravity, 2);
        hold(TiltedBoard(70).push(0, 1.5), 0.01);
        hold(TiltedBoard(70).gravity, 0.3);
        t.rig.step();
        QVERIFY(!t.instrument().instrumentSnapshot().lastStrike->sector); // the ding
        QVERIFY(!c.northButton()->isEnabled());
    }

    void theNorthLineNamesTheBoardAxisAndTheTurn_data() {
        QTest::addColumn<UpAxis>("up");
        QTest::addColumn<int>("offset");
        QTest::addColumn<QString>("line");
        const auto n = [](const char* axis, const char* turn) {
            return QStringLiteral("N is where the board's %1 points, turned %2°.")
                .arg(QString::fromUtf8(axis), QString::fromUtf8(turn));
        };
        // The offset counts 45° steps: 3 turns 135°, 7 turns 315°.
        QTest::newRow("+Z") << UpAxis::plusZ() << 0 << n("+X axis", "0");
        QTest::newRow("−Z, turned") << UpAxis::minusZ() << 3 << n("+X axis", "135");
        QTest::newRow("+X") << UpAxis::plusX() << 0 << n("+Y axis", "0");
        QTest::newRow("−Y") << UpAxis::minusY() << 7 << n("+Z axis", "315");
        // A pose along a board axis names an axis like a fixed up, while one between axes names
        // the forward mark.
        QTest::newRow("pose along a board axis")
            << UpAxis::custom({0, 0, 2}) << 0 << n("+Y axis", "0");
        QTest::newRow("pose between the axes")
            << UpAxis::custom({1, 1, 1}) << 0 << n("forward mark", "0");
        QTest::newRow("pose along −Y") << UpAxis::custom({0, -1, 0}) << 0 << n("+Z axis", "0");
    }
    void theNorthLineNamesTheBoardAxisAndTheTurn() {
        QFETCH(UpAxis, up);
        QFETCH(int, offset);
        QFETCH(QString, line);
        ImpulseSettings settings;
        settings.up = up;
        settings.northOffset = offset;
        // northText is static, so the wording is checked without building widgets.
        QCOMPARE(InstrumentControls::northText(settings), line);
    }

    void aFailedMIDISwitchStaysOffAndSaysWhyUntilOneWorks() {
        ControlsRig t;
        InstrumentControls& c = *t.controls;
        // The backend is made to refuse virtual sources with this ALSA failure, whose function,
        // code and message appear in the error text.
        const MidiFailure refused{"snd_seq_create_simple_port", -12, "Cannot allocate memory",
                                  false};
        t.rig.backend.failVirtualSources(refused);
        c.midiSwitch()->click();
        test::settle();
        QVERIFY(!c.midiSwitch()->isChecked());
        QVERIFY(!c.midiError()->isHidden());
        // Worded as Home words a MIDI failure.
        QCOMPARE(c.midiError()->text(),
                 QStringLiteral("App-generated MIDI is unavailable: ALSA "
                                "snd_seq_create_simple_port failed: Cannot allocate memory "
                                "(error -12)"));

        // Clearing the failure lets the next click turn MIDI on and hide the error; a further
        // click turns it off.
        t.rig.backend.failVirtualSources(std::nullopt);
        c.midiSwitch()->click();
        test::settle();
        QVERIFY(c.midiSwitch()->isChecked());
        QVERIFY(c.midiError()->isHidden());
        QVERIFY(t.instrument().appMIDIOn());

        c.midiSwitch()->click();
        test::settle();
        QVERIFY(!t.instrument().appMIDIOn());
    }

    void theChannelStaysWithinOneToSixteen() {
        ControlsRig t;
        InstrumentControls& c = *t.controls;
        // At the default channel 0 the decrease button is off; at 15, shown as 16, only increase
        // is off.
        QVERIFY(!c.channelStepper()->decreaseButton()->isEnabled());
        t.instrument().modifyInstrumentPrefs([](InstrumentPrefs& p) { p.channel = 15; });
        test::settle();
        QCOMPARE(c.channelLabel()->text(), QStringLiteral("Channel 16"));
        QVERIFY(!c.channelStepper()->increaseButton()->isEnabled());
        QVERIFY(c.channelStepper()->decreaseButton()->isEnabled());
    }
};

} // namespace veltoria

QTEST_MAIN(veltoria::InstrumentControlsTest)
#include "instrument_controls_test.moc"
