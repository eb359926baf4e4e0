// The six numbered sections of the sound editor: which rows each holds and when each is shown.

#include "app/look/capsule_button.h"
#include "app/look/color.h"
#include "app/look/icon_label.h"
#include "app/look/link_button.h"
#include "app/look/typography.h"
#include "app/look/zone_strip.h"
#include "app/model/device_link.h"
#include "app/model/sound_editing.h"
#include "app/sound/mapping_view.h"
#include "app/sound/param_controls.h"
#include "app/sound/sound_text.h"
#include "kit/link/velto_protocol.h"
#include "kit/sound/strike_direction.h"

#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace veltoria {

namespace {

using P = VeltoParam;
using F = ParamFormat;
using State = MappingView::State;
using Condition = MappingView::Condition;

// Captures the mode by value, so each Condition made in the loop of buildPlaySection keeps its own
// mode.
Condition inMode(SensorMode mode) {
    return [mode](const State& s) { return s.mode == mode; };
}

// Both tilt-driven modes share the rows of buildTiltRows; tilt plus strike is left out because it
// has rows of its own.
Condition inTiltModes() {
    return [](const State& s) {
        return s.mode == SensorMode::tiltNotes || s.mode == SensorMode::theremin;
    };
}

// Needs the tilt-strike mode and the parameter at exactly 1; any other value, including other
// nonzero ones, fails the test.
Condition tiltStrikeAnd(P param) {
    return [param](const State& s) { return s.mode == SensorMode::tiltStrike && s[param] == 1; };
}

// A toggle counts as on only at exactly 1, the same test that tiltStrikeAnd uses.
Condition isOn(P param) {
    return [param](const State& s) { return s[param] == 1; };
}

// True while the connected firmware reports the parameter unsupported; the firmware notes use it
// as their trigger.
Condition unsupported(P param) {
    return [param](const State& s) { return s.unsupported(param); };
}

// Taps play notes of their own: percussion on, in a mode other than tilt plus strike.
bool tapsPlay(const State& s) {
    // In tilt plus strike, every tap plays the roll-chosen note, so this is false there even with
    // percussion on.
    return s.mode != SensorMode::tiltStrike && s[P::percussionEnabled] == 1;
}

// The strike directions whose notes can be set: none while the firmware lacks them.
std::span<const StrikeDirection> activeDirections(const State& s) {
    // An empty span fails every per-direction row in buildStrikeNoteRows and passes the single
    // Note row instead.
    return s.unsupported(P::strikeDirections) ? std::span<const StrikeDirection>()
                                              : StrikeDirections::active(s[P::strikeDirections]);
}

// One option per sensor mode, in allCases order, valued by rawValue and labelled by name.
std::vector<ParamOption> modeOptions() {
    std::vector<ParamOption> options;
    for (SensorMode mode : SensorModes::allCases) {
        options.push_back({rawValue(mode), std::string(name(mode))});
    }
    return options;
}

} // namespace

// The note needs helloKnown as well; before that it stays hidden whatever shown returns.
void MappingView::addFirmwareNote(Card* card, const char* version, Condition shown) {
    auto* note = new IconLabel(
        QStringLiteral("arrow.down.circle"),
        QStringLiteral("Update Veltoria's firmware to %1 to use these settings.").arg(version),
        TextStyle::caption);
    note->setColor(Color::Veltoria::amber());
    // shown is moved into the wrapper so that the note's lambda owns it.
    add(card, note,
        [shown = std::move(shown)](const State& s) { return s.helloKnown() && shown(s); });
}

QPushButton* MappingView::addLevelButton(Card* card, Condition shown) {
    QPushButton* button = new SecondaryButton(QStringLiteral("Set current position as level"));
    // Every level button sends the same zeroOrientation action, whichever mode group it belongs
    // to; each one is also kept in levelButtons_.
    connect(button, &QPushButton::clicked, this,
            [this] { link_.perform(VeltoAction::zeroOrientation); });
    levelButtons_.push_back(button);
    return add(card, button, std::move(shown));
}

// ---- 1 · What plays the notes --------------------------------------------------------------

void MappingView::buildPlaySection() {
    Card* card = addSection(QStringLiteral("1 · What plays the notes"));
    // Added without a condition, unlike the rows below.
    add(card, new ParamSegments(sound_, link_, P::mode, QStringLiteral("Mode"), modeOptions()));
    // One sentence per mode, each shown in its own mode.
    for (SensorMode mode : SensorModes::allCases) {
        add(card,
            Typography::label(qtext(howItPlays(mode)), TextStyle::callout, Color::secondary()),
            inMode(mode));
    }
    // Both groups share this card. tiltSpanDeg, gateDeg and stepHysteresis get a row in each
    // group, with different labels and formats; tilt plus strike is never one of the tilt modes,
    // so at most one condition of each pair holds.
    buildTiltStrikeRows(card);
    buildTiltRows(card);
    // Checked on P::mode alone, naming configPagesMinimumFirmware.
    addFirmwareNote(card, VeltoProtocol::configPagesMinimumFirmware, unsupported(P::mode));
    // The footer starts with no text; playFooter_ keeps hold of it, unlike the other sections'
    // footers.
    playFooter_ = addFooter(QString());
}

void MappingView::buildTiltStrikeRows(Card* card) {
    const Condition tiltStrike = inMode(SensorMode::tiltStrike);
    zoneStrip_ = new ZoneStrip;
    // The zone strip belongs to tilt plus strike only and is held in zoneStrip_.
    add(card, zoneStrip_, tiltStrike);
    add(card,
        new ParamStepper(sound_, link_, P::tiltSpanDeg, QStringLiteral("Roll to reach each end"), 5,
                         F::degrees),
        tiltStrike);
    add(card,
        new ParamToggle(sound_, link_, P::zoneCurve,
                        QStringLiteral("Smaller zones near level (finer control where the wrist "
                                       "is steadiest)")),
        tiltStrike);
    add(card,
        new ParamStepper(sound_, link_, P::stepHysteresis, QStringLiteral("Zone edge stickiness"),
                         5, F::percentOfZone),
        tiltStrike);
    add(card,
        new ParamToggle(sound_, link_, P::registerTilt,
                        QStringLiteral("Tilt forward / back for octave up / down")),
        tiltStrike);
    // Only with octave tilt on: for example, mode tiltStrike with registerTilt 0 fails the test,
    // and with registerTilt 1 it passes.
    add(card,
        new ParamStepper(sound_, link_, P::gateDeg, QStringLiteral("Tilt for an octave change"), 1,
                         F::degrees),
        tiltStrikeAnd(P::registerTilt));
    add(card,
        new ParamStepper(sound_, link_, P::noteLengthMs, QStringLiteral("Note length"), 50,
                         F::milliseconds),
        tiltStrike);
    add(card,
        new ParamToggle(sound_, link_, P::strikeVoicing,
                        QStringLiteral("Strike direction adds chord tones")),
        tiltStrike);
    // The options come from chordDirections here, while section 4 edits the same parameter with
    // tapDirections; the two conditions never hold together, because tapsPlay excludes tilt plus
    // strike.
    add(card,
        new ParamChoice(sound_, link_, P::strikeDirections, QStringLiteral("Directions"),
                        ParamOptions::chordDirections()),
        tiltStrikeAnd(P::strikeVoicing));
    addLevelButton(card, tiltStrike);
    // Tied to the mode as well, so firmware lacking strikes shows this note only in tilt plus
    // strike.
    addFirmwareNote(card, VeltoProtocol::strikesMinimumFirmware, [](const State& s) {
        return s.mode == SensorMode::tiltStrike && s.lacksStrikes();
    });
}

void MappingView::buildTiltRows(Card* card) {
    const Condition tilt = inTiltModes();
    add(card,
        new ParamStepper(sound_, link_, P::tiltSpanDeg, QStringLiteral("Roll to reach each end"), 5,
                         F::degrees),
        tilt);
    add(card,
        new ParamStepper(sound_, link_, P::gateDeg, QStringLiteral("Forward tilt to sound"), 1,
                         F::gate),
        tilt);
    // Theremin shares the other tilt rows but not hysteresis, which is tied to tiltNotes alone.
    add(card,
        new ParamStepper(sound_, link_, P::stepHysteresis, QStringLiteral("Note-change hysteresis"),
                         5, F::percentOfStep),
        inMode(SensorMode::tiltNotes));
    add(card,
        new ParamChoice(sound_, link_, P::expressionCC, QStringLiteral("Tilt depth also sends"),
                        ParamOptions::expression()),
        tilt);
    addLevelButton(card, tilt);
}

// ---- 2 · Notes -----------------------------------------------------------------------------

void MappingView::buildNotesSection() {
    Card* card = addSection(QStringLiteral("2 · Notes"));
    // Channel, lowest note, range and scale are added without a condition.
    add(card, new ParamChoice(sound_, link_, P::channel, QStringLiteral("MIDI channel"),
                              ParamOptions::channels()));
    add(card,
        new ParamStepper(sound_, link_, P::baseNote, QStringLiteral("Lowest note"), 1, F::note));
    add(card, new ParamStepper(sound_, link_, P::rangeSemitones, QStringLiteral("Range"), 1,
                               F::semitones));
    add(card,
        new ParamChoice(sound_, link_, P::scale, QStringLiteral("Scale"), ParamOptions::scales()));
    // requiresStrikes judges the chosen scale value; the note shows only when that scale needs
    // strikes and this firmware lacks them.
    addFirmwareNote(card, VeltoProtocol::strikesMinimumFirmware, [](const State& s) {
        return requiresStrikes(P::scale, s[P::scale]) && s.lacksStrikes();
    });
    // Touch mode only.
    add(card,
        new ParamChoice(sound_, link_, P::pitchMode, QStringLiteral("Pitch"),
                        ParamOptions::pitch()),
        inMode(SensorMode::touch));
    add(card, new ParamStepper(sound_, link_, P::bendRange, QStringLiteral("Pitch-bend range"), 1,
                               F::bend));
    add(card,
        new ParamStepper(sound_, link_, P::velocityMin, QStringLiteral("Softest velocity"), 1));
}

// ---- 3 · Motion controllers ----------------------------------------------------------------

void MappingView::buildMotionSection() {
    Card* card = addSection(QStringLiteral("3 · Motion controllers"));
    add(card, new ParamToggle(sound_, link_, P::motionEnabled,
                              QStringLiteral("Send motion controllers")));
    // Shared by every row after the toggle, so switching motion off hides them while the toggle
    // itself stays.
    const Condition motion = isOn(P::motionEnabled);
    add(card,
        new ParamChoice(sound_, link_, P::ccASource, QStringLiteral("Controller A from"),
                        ParamOptions::sources()),
        motion);
    add(card,
        new ParamChoice(sound_, link_, P::ccANumber, QStringLiteral("Controller A sends"),
                        ParamOptions::ccNumbers()),
        motion);
    add(card,
        new ParamChoice(sound_, link_, P::ccBSource, QStringLiteral("Controller B from"),
                        ParamOptions::sources()),
        motion);
    add(card,
        new ParamChoice(sound_, link_, P::ccBNumber, QStringLiteral("Controller B sends"),
                        ParamOptions::ccNumbers()),
        motion);
    add(card,
        new ParamStepper(sound_, link_, P::rotationFullDps,
                         QStringLiteral("Rotation for full value"), 30, F::rate),
        motion);
    add(card,
        new ParamStepper(sound_, link_, P::tiltFullDeg, QStringLiteral("Tilt for full value"), 5,
                         F::degrees),
        motion);
    add(card,
        new ParamStepper(sound_, link_, P::ccDeadzone, QStringLiteral("Dead zone"), 1, F::percent),
        motion);
    add(card,
        new ParamStepper(sound_, link_, P::ccSmoothingMs, QStringLiteral("Smoothing"), 10,
                         F::smoothing),
        motion);
    // Only ccASource is tested to decide whether the update note shows for the whole section.
    addFirmwareNote(card, VeltoProtocol::configPagesMinimumFirmware, unsupported(P::ccASource));
    addFooter(QStringLiteral(
        "Tilt and roll are measured against gravity; rotation is how fast Veltoria turns. Which "
        "way is \"forward\" depends on how the board is mounted. Smoothing adds about that much "
        "lag. Channel pressure always follows note pressure."));
}

// ---- 4 · Taps and strikes ------------------------------------------------------------------

void MappingView::buildTapsSection() {
    Card* card = addSection(QStringLiteral("4 · Taps and strikes"));
    const Condition tiltStrike = inMode(SensorMode::tiltStrike);
    // Under tilt plus strike, this note and the strike strength and repeat rows qualify; the
    // percussion rows below need tapsPlay, which excludes that mode.
    add(card,
        new IconLabel(QStringLiteral("music.note"),
                      QStringLiteral("In Tilt + strike, every tap or strike plays the note chosen "
                                     "by roll (section 1)."),
                      TextStyle::callout),
        tiltStrike);
    // tapThresholdCg and tapCooldownMs each appear twice in this section, here stepping by 5 and
    // 10 and below by 10 and 10, under conditions that never hold together.
    add(card,
        new ParamStepper(sound_, link_, P::tapThresholdCg, QStringLiteral("Strike strength needed"),
                         5, F::strength),
        tiltStrike);
    add(card,
        new ParamStepper(sound_, link_, P::tapCooldownMs, QStringLiteral("Fastest repeat"), 10,
                         F::repeat),
        tiltStrike);

    // Hidden in tilt plus strike; in other modes its value decides whether tapsPlay holds.
    add(card,
        new ParamToggle(sound_, link_, P::percussionEnabled, QStringLiteral("Play notes on taps")),
        [](const State& s) { return s.mode != SensorMode::tiltStrike; });
    add(card,
        new ParamChoice(sound_, link_, P::percussionChannel, QStringLiteral("Channel"),
                        ParamOptions::channels()),
        tapsPlay);
    add(card,
        new ParamStepper(sound_, link_, P::tapThresholdCg, QStringLiteral("Tap strength needed"),
                         10, F::strength),
        tapsPlay);
    add(card,
        new ParamStepper(sound_, link_, P::tapCooldownMs,
                         QStringLiteral("Minimum time between taps"), 10, F::milliseconds),
        tapsPlay);
    // Its value feeds activeDirections, which chooses between the single note row and the
    // per-direction rows below.
    add(card,
        new ParamChoice(sound_, link_, P::strikeDirections, QStringLiteral("Strike directions"),
                        ParamOptions::tapDirections()),
        tapsPlay);
    buildStrikeNoteRows(card);
    // Shown when taps play but the firmware cannot set strike directions; activeDirections is then
    // empty, so only the single Note row qualifies.
    addFirmwareNote(card, VeltoProtocol::strikesMinimumFirmware, [](const State& s) {
        return tapsPlay(s) && s.unsupported(P::strikeDirections);
    });
    addFooter(QStringLiteral(
        "With strike directions on, the direction Veltoria was moving when it hit something (or "
        "stopped sharply) picks the note; down and up follow gravity, left/right and "
        "forward/back follow the board. A strike that isn't clearly in one direction plays the "
        "\"unclear\" note. Taps work once Veltoria has been still for a second after "
        "connecting."));
}

void MappingView::buildStrikeNoteRows(Card* card) {
    // Example: touch mode, percussion 1 and no active directions, so this row passes. Once some
    // direction is active it fails, and percussionNote comes back as Unclear direction at the end.
    add(card,
        new ParamStepper(sound_, link_, P::percussionNote, QStringLiteral("Note"), 1, F::note),
        [](const State& s) { return tapsPlay(s) && activeDirections(s).empty(); });
    // One row per direction in allCases, each bound to param(direction) and passing only while
    // that direction is in the active set; direction is captured by value for each lambda.
    for (StrikeDirection direction : StrikeDirections::allCases) {
        add(card,
            new ParamStepper(sound_, link_, param(direction), qtext(name(direction)), 1, F::note),
            [direction](const State& s) {
                const auto active = activeDirections(s);
                return tapsPlay(s) &&
                       std::find(active.begin(), active.end(), direction) != active.end();
            });
    }
    // The same percussionNote parameter as the first row, under the opposite test on
    // activeDirections, so exactly one of the two conditions holds while taps play.
    add(card,
        new ParamStepper(sound_, link_, P::percussionNote, QStringLiteral("Unclear direction"), 1,
                         F::note),
        [](const State& s) { return tapsPlay(s) && !activeDirections(s).empty(); });
}

// ---- 5 · Flick gestures --------------------------------------------------------------------

void MappingView::buildFlickSection() {
    Card* card = addSection(QStringLiteral("5 · Flick gestures"));
    add(card, new ParamChoice(sound_, link_, P::gestureAxis, QStringLiteral("Flick gestures"),
                              ParamOptions::flickAxis()));
    // Any gestureAxis other than 0 passes the three rows below.
    const Condition flicks = [](const State& s) { return s[P::gestureAxis] != 0; };
    add(card,
        new ParamStepper(sound_, link_, P::gestureThresholdDps, QStringLiteral("Flick speed"), 50,
                         F::rate),
        flicks);
    add(card,
        new ParamStepper(sound_, link_, P::gestureCooldownMs,
                         QStringLiteral("Minimum time between flicks"), 50, F::milliseconds),
        flicks);
    add(card,
        new ParamStepper(sound_, link_, P::gestureBaseNote, QStringLiteral("Notes"), 1,
                         F::flickNotes),
        flicks);
    // Checked on gestureAxis alone.
    addFirmwareNote(card, VeltoProtocol::configPagesMinimumFirmware, unsupported(P::gestureAxis));
    addFooter(QStringLiteral(
        "A quick wrist flick one way plays the first note, the other way the second; flicking "
        "back soon after (a zig-zag) also plays the third. Notes use the tap channel."));
}

// ---- 6 · Configuration data ----------------------------------------------------------------

void MappingView::buildDataSection() {
    Card* card = addSection(QStringLiteral("6 · Configuration data"));
    // The count in the label comes from VeltoParams::allCases, so it follows the parameter list.
    everyParameter_ =
        new LinkButton(QStringLiteral("Every parameter (%1)").arg(VeltoParams::allCases.size()));
    // Checkable, so the button's own toggled signal drives expanding and collapsing.
    everyParameter_->setCheckable(true);
    everyParameter_->setArrowType(Qt::RightArrow);
    // Added directly to the card rather than through add, so no mode condition governs it.
    card->addWidget(everyParameter_);

    rawList_ = new QWidget;
    auto* list = new QVBoxLayout(rawList_);
    list->setContentsMargins(0, 0, 0, 0);
    // One RawParamRow per parameter, in allCases order, each also kept in rawRows_.
    for (VeltoParam param : VeltoParams::allCases) {
        auto* row = new RawParamRow(sound_, link_, param);
        rawRows_.push_back(row);
        list->addWidget(row);
    }
    rawList_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    rawList_->hide(); // collapsed each time the editor opens
    card->addWidget(rawList_);
    // Expanding refreshes the rows before they are made visible; collapsing only hides them, and
    // they are not refreshed while closed.
    connect(everyParameter_, &QToolButton::toggled, this, [this](bool expanded) {
        everyParameter_->setArrowType(expanded ? Qt::DownArrow : Qt::RightArrow);
        if (expanded) {
            refreshRawRows();
        }
        rawList_->setVisible(expanded);
    });

    json_ = new SecondaryButton(QStringLiteral("Edit as text (JSON)…"));
    connect(json_, &QPushButton::clicked, this, &MappingView::openJSONEditor);
    card->addWidget(json_);
    addFooter(QStringLiteral("Every value Veltoria stores, by parameter number, with its allowed "
                             "range. The JSON text is the same format as exported preset "
                             "files."));
}

} // namespace veltoria
