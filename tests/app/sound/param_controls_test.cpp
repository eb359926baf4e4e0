/*
 * Tests for the single-parameter controls and the mapping view built from them. Each control
 * writes the edited value into the SoundEditing draft. With live apply on, a setConfig reaches the
 * rig's device only after rig time passes, and the control's shown value is checked after
 * refresh(). The cases cover range clamping and stepper limits, disabling of parameters on config
 * pages the firmware lacks, and "device:" badges that show the acknowledged value while the draft
 * differs. They also cover how typed raw values are parsed, clamped, committed or dropped.
 */
#include "app/look/toggle_switch.h"
#include "app/sound/mapping_view.h"
#include "app/sound/param_controls.h"
#include "tests/app/sound/sound_rig.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

// Lets VeltoParam be used as a QTest data column and read back with QFETCH.
Q_DECLARE_METATYPE(veltoria::VeltoParam)

namespace veltoria {

using test::SoundRig;
using test::withValues;
using MessageType = VeltoProtocol::MessageType;

class ParamControlsTest : public QObject {
    Q_OBJECT

private slots:
    // With a step of 50, one increase turns the draft's 300 ms into 350 at once. The device keeps
    // 300 until half a second of rig time has passed, and then exactly one setConfig has been
    // sent.
    void anEditChangesTheDraftAndPlaysLiveOnTheInstrument() {
        SoundRig s;
        s.rig.startConnected();
        s.model().setSettingsPath({SettingsPage::mapping});
        ParamStepper stepper(s.sound(), s.link(), VeltoParam::noteLengthMs, "Note length", 50,
                             ParamFormat::milliseconds);
        stepper.show();
        QCOMPARE(stepper.caption()->text(), QStringLiteral("Note length: 300 ms"));

        stepper.stepper()->increaseButton()->click();
        QCOMPARE(s.sound().draft()[VeltoParam::noteLengthMs], 350);
        QCOMPARE(s.rig.device.settings()[VeltoParam::noteLengthMs], 300); // not yet sent
        s.rig.run(0.5);
        QCOMPARE(s.rig.device.settings()[VeltoParam::noteLengthMs], 350);
        QCOMPARE(s.rig.count(MessageType::setConfig), 1);
        stepper.refresh();
        QCOMPARE(stepper.caption()->text(), QStringLiteral("Note length: 350 ms"));
    }

    // A draft of 88 with a step of 5 would give 93, which is held to the top of the range, 90.
    // After refresh, increase is disabled at the top while decrease stays enabled.
    void aStepperStopsAtTheEndsOfTheRange() {
        SoundRig s;
        s.rig.start();
        ParamStepper stepper(s.sound(), s.link(), VeltoParam::tiltSpanDeg, "Roll", 5,
                             ParamFormat::degrees);
        s.sound().setDraft(withValues(s.sound().draft(), {{VeltoParam::tiltSpanDeg, 88}}));
        stepper.refresh();
        QVERIFY(stepper.stepper()->increaseButton()->isEnabled());
        stepper.stepper()->increaseButton()->click(); // 93 is held to 90
        QCOMPARE(s.sound().draft()[VeltoParam::tiltSpanDeg], 90);
        stepper.refresh();
        QVERIFY(!stepper.stepper()->increaseButton()->isEnabled());
        QVERIFY(stepper.stepper()->decreaseButton()->isEnabled());
    }

    // firstDisabled 0 means no control is disabled. Otherwise every parameter whose number is at
    // or above it must be disabled.
    void controlsOfPagesTheFirmwareLacksAreDisabled_data() {
        QTest::addColumn<int>("pages"); // 0: no instrument has answered
        QTest::addColumn<int>("firstDisabled");
        QTest::newRow("no instrument yet") << 0 << 0;
        QTest::newRow("page 0 only") << 1 << 14;
        QTest::newRow("pages 0 and 1") << 2 << 31;
        QTest::newRow("every page") << 3 << 0;
    }
    void controlsOfPagesTheFirmwareLacksAreDisabled() {
        QFETCH(int, pages);
        QFETCH(int, firstDisabled);
        // The rig needs at least one page even for the unconnected case, hence the max.
        SoundRig s(test::firmwareWithPages(std::max(pages, 1)));
        // Live apply is off, so the moved draft stays unsent and the acknowledged config remains
        // the one the badges compare against.
        s.rig.settings.setBool("liveApply", false);
        // With zero pages the rig starts without connecting, so nothing is acknowledged.
        pages == 0 ? s.rig.start() : s.rig.startConnected();
        // Every value edited away from what the instrument confirmed, so that badges show.
        const std::optional<DeviceConfig>& confirmed = s.link().session().acknowledged();
        QCOMPARE(confirmed.has_value(), pages > 0);
        if (confirmed) {
            s.sound().setDraft(test::everyValueMoved(*confirmed));
        }
        MappingView view(s.sound(), s.link());
        view.show();
        // A row the firmware lacks used to show a "device:" value the board does not use.
        const auto badgeAsExpected = [&](const ParamControl* control, bool disabled) {
            // A control without a badge passes. Otherwise its badge must be shown exactly when a
            // config is acknowledged and the control is enabled.
            return control->badge() == nullptr ||
                   control->badge()->isHidden() != (confirmed && !disabled);
        };
        for (ParamControl* row : view.rawRows()) {
            const int number = rawValue(row->param());
            const bool disabled = firstDisabled > 0 && number >= firstDisabled;
            QVERIFY2(row->isEnabled() == !disabled, key(row->param()).data());
            // Rows in rawRows are RawParamRow instances, which have a range label; disabled rows
            // must end it with the firmware note.
            QCOMPARE(static_cast<RawParamRow*>(row)->rangeLabel()->text().endsWith(
                         " · needs newer firmware"),
                     disabled);
            QVERIFY2(badgeAsExpected(row, disabled), key(row->param()).data());
        }
        // The form's own controls follow the same rule, whichever rows are on screen.
        for (ParamControl* control : view.controls()) {
            const bool disabled = firstDisabled > 0 && rawValue(control->param()) >= firstDisabled;
            QVERIFY2(control->isEnabled() == !disabled, qPrintable(control->label()));
            QVERIFY2(badgeAsExpected(control, disabled), qPrintable(control->label()));
        }
    }

    // Before a session nothing is confirmed, so no badge shows. After connecting, three values
    // moved from the acknowledged config must show their device values, while the controls show
    // the draft. Restoring the draft to the acknowledged config hides every badge. A hidden badge
    // counts as an empty string.
    void theBadgeShowsTheConfirmedValueWhileItDiffers() {
        SoundRig s;
        s.rig.settings.setBool("liveApply", false);
        s.rig.settings.setBool("autoConnect", false);
        s.rig.plugInMIDI();
        s.rig.start();
        ParamToggle toggle(s.sound(), s.link(), VeltoParam::motionEnabled,
                           "Send motion controllers");
        ParamChoice choice(s.sound(), s.link(), VeltoParam::ccANumber, "Controller A sends",
                           ParamOptions::ccNumbers());
        RawParamRow raw(s.sound(), s.link(), VeltoParam::tapThresholdCg);
        const auto refresh = [&] {
            toggle.refresh();
            choice.refresh();
            raw.refresh();
        };
        const auto badges = [&] {
            return QStringList{toggle.badge()->isHidden() ? "" : toggle.badge()->text(),
                               choice.badge()->isHidden() ? "" : choice.badge()->text(),
                               raw.badge()->isHidden() ? "" : raw.badge()->text()};
        };
        // Nothing confirmed yet: no badge, whatever the draft holds.
        s.sound().setDraft(withValues(s.sound().draft(), {{VeltoParam::motionEnabled, 0}}));
        refresh();
        QCOMPARE(badges(), (QStringList{"", "", ""}));

        s.link().connectToDetected();
        s.rig.run(0.5);
        const DeviceConfig confirmed = *s.link().session().acknowledged();
        s.sound().setDraft(withValues(confirmed, {{VeltoParam::motionEnabled, 0},
                                                  {VeltoParam::ccANumber, 20},
                                                  {VeltoParam::tapThresholdCg, 90}}));
        refresh();
        QCOMPARE(badges(), (QStringList{"device: on", "device: CC74 brightness", "device: 80"}));
        QVERIFY(!toggle.toggle()->isChecked());
        QCOMPARE(choice.picker()->currentText(), QStringLiteral("CC20"));

        s.sound().setDraft(confirmed);
        refresh();
        QCOMPARE(badges(), (QStringList{"", "", ""}));
    }

    // zoneCurve starts checked. Each click flips it, writing 0 and then 1 into the draft, and the
    // check state is read after refresh.
    void aToggleIsOnOnlyForOne() {
        SoundRig s;
        s.rig.start();
        ParamToggle toggle(s.sound(), s.link(), VeltoParam::zoneCurve, "Curve");
        QVERIFY(toggle.toggle()->isChecked());
        toggle.toggle()->click();
        QCOMPARE(s.sound().draft()[VeltoParam::zoneCurve], 0);
        toggle.refresh();
        QVERIFY(!toggle.toggle()->isChecked());
        toggle.toggle()->click();
        QCOMPARE(s.sound().draft()[VeltoParam::zoneCurve], 1);
    }

    // setDraft announces a change once. refresh() must show stored channel 7 as "8" without
    // raising changed again, so reading the draft never writes it back.
    void aRefreshDoesNotWriteBack() {
        SoundRig s;
        s.rig.start();
        ParamChoice choice(s.sound(), s.link(), VeltoParam::channel, "MIDI channel",
                           ParamOptions::channels());
        int announcements = 0;
        QObject::connect(&s.sound(), &SoundEditing::changed, [&] { ++announcements; });
        s.sound().setDraft(withValues(s.sound().draft(), {{VeltoParam::channel, 7}}));
        QCOMPARE(announcements, 1);
        choice.refresh();
        QCOMPARE(choice.picker()->currentText(), QStringLiteral("8"));
        QCOMPARE(announcements, 1);
    }

    // Typed text is trimmed and parsed, then clamped to the range. Odd direction counts round up
    // to an even number that stays within the range. Overflowing digits clamp to the top, 127.
    // Text that does not parse, or is empty, leaves the draft's channel at 0.
    void typedRawValuesAreHeldToWhatTheInstrumentTakes_data() {
        QTest::addColumn<VeltoParam>("param");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("stored");
        QTest::newRow("above the range") << VeltoParam::rotationFullDps << "2500" << 2000;
        QTest::newRow("odd directions round up") << VeltoParam::strikeDirections << "3" << 4;
        QTest::newRow("odd above the range") << VeltoParam::strikeDirections << "7" << 6;
        QTest::newRow("negative below a range from 1") << VeltoParam::velocityMin << "-5" << 1;
        QTest::newRow("blanks and a plus") << VeltoParam::channel << " +9 " << 9;
        QTest::newRow("beyond any integer")
            << VeltoParam::baseNote << "99999999999999999999" << 127;
        QTest::newRow("not a number keeps the draft") << VeltoParam::channel << "4a" << 0;
        QTest::newRow("empty keeps the draft") << VeltoParam::channel << "" << 0;
    }
    // Emitting editingFinished commits the text without needing focus or keys. refresh() then
    // rewrites the field from the stored value.
    void typedRawValuesAreHeldToWhatTheInstrumentTakes() {
        QFETCH(VeltoParam, param);
        QFETCH(QString, typed);
        QFETCH(int, stored);
        SoundRig s;
        s.rig.start();
        RawParamRow row(s.sound(), s.link(), param);
        row.show();
        row.field()->setText(typed);
        emit row.field()->editingFinished();
        QCOMPARE(s.sound().draft()[param], stored);
        row.refresh();
        QCOMPARE(row.field()->text(), QString::number(stored));
    }

    // Escape left the typed value in the field, and leaving the page then applied it.
    void escapeDropsATypedValueThatReturnOrLeavingTheFieldApplies_data() {
        QTest::addColumn<int>("key"); // none: the focus moves to another field
        QTest::addColumn<int>("stored");
        QTest::newRow("Escape") << int(Qt::Key_Escape) << 60;
        QTest::newRow("Return") << int(Qt::Key_Return) << 6;
        QTest::newRow("leaving the field") << int(Qt::Key_unknown) << 6;
    }
    // A real, active window is needed so that focus changes deliver focus-out to the field. End
    // then Backspace turns 60 into 6 with nothing applied. Escape restores 60, while Return or
    // moving the focus commits 6. Afterwards the field must be unmodified, so a later focus loss
    // applies nothing.
    void escapeDropsATypedValueThatReturnOrLeavingTheFieldApplies() {
        QFETCH(int, key);
        QFETCH(int, stored);
        SoundRig s;
        s.rig.start();
        s.sound().setDraft(withValues(s.sound().draft(), {{VeltoParam::baseNote, 60}}));
        QWidget window;
        auto* column = new QVBoxLayout(&window);
        auto* row = new RawParamRow(s.sound(), s.link(), VeltoParam::baseNote);
        auto* elsewhere = new QLineEdit;
        column->addWidget(row);
        column->addWidget(elsewhere);
        window.show();
        window.activateWindow();
        // Without an active window, setFocus and key clicks may not reach the field.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QLineEdit* field = row->field();
        field->setFocus(Qt::MouseFocusReason);
        QCOMPARE(field->text(), QStringLiteral("60"));
        QTest::keyClick(field, Qt::Key_End);
        QTest::keyClick(field, Qt::Key_Backspace);
        QCOMPARE(field->text(), QStringLiteral("6"));
        QCOMPARE(s.sound().draft()[VeltoParam::baseNote], 60); // nothing applied while typing

        if (key == Qt::Key_unknown) {
            elsewhere->setFocus(Qt::TabFocusReason);
        } else {
            QTest::keyClick(field, Qt::Key(key));
        }
        QCOMPARE(s.sound().draft()[VeltoParam::baseNote], stored);
        QCOMPARE(field->text(), QString::number(stored));
        QVERIFY(!field->isModified());
        // A later loss of the focus applies nothing else.
        elsewhere->setFocus(Qt::TabFocusReason);
        QCOMPARE(s.sound().draft()[VeltoParam::baseNote], stored);
    }

    // The range label reads min…max followed by the default. The row's visible texts must include
    // the parameter's key name and the string "9".
    void theRawRowDescribesItsParameter() {
        SoundRig s;
        s.rig.start();
        RawParamRow row(s.sound(), s.link(), VeltoParam::rotationFullDps);
        QCOMPARE(row.rangeLabel()->text(), QStringLiteral("30…2000 · default 360"));
        QVERIFY(test::visibleTexts(row).contains(QStringLiteral("rotation_full_dps")));
        QVERIFY(test::visibleTexts(row).contains(QStringLiteral("9")));
    }
};

} // namespace veltoria

// QTEST_MAIN provides main(), and the .moc include is needed for the Q_OBJECT class defined in
// this file.
QTEST_MAIN(veltoria::ParamControlsTest)
#include "param_controls_test.moc"
