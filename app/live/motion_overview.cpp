/*
 * Builds a page of five cards in a CardGrid and keeps them current from the device link and the
 * sound being edited. A RefreshGate runs refresh when either source signals a change. refresh
 * reads the newest telemetry frame and the acknowledged configuration, falling back to the draft,
 * and passes them to one refresh step per card. Each build step fills the member pointers its
 * refresh step uses, so all cards are built before the first refresh. The three motion cards
 * switch between their content and a label that says why there is no motion data.
 */
#include "app/live/motion_overview.h"

#include "app/live/board_pose.h"
#include "app/live/bubble_level.h"
#include "app/live/motion_meter.h"
#include "app/live/panel_parts.h"
#include "app/live/playing_now.h"
#include "app/live/strike_compass.h"
#include "app/live/symbol_tick_label.h"
#include "app/live/tick_label.h"
#include "app/look/card.h"
#include "app/look/card_grid.h"
#include "app/look/color.h"
#include "app/look/refresh_gate.h"
#include "app/look/typography.h"
#include "app/look/veltoria_stage.h"
#include "app/look/widget_sync.h"
#include "app/model/device_link.h"
#include "app/model/sound_editing.h"
#include "kit/live/motion_movement.h"
#include "kit/live/strike_compass_layout.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>

namespace veltoria {

namespace {

constexpr const char* levelNote =
    "The dot moves like a bubble: right when rolled right, up when tilted forward. In tilt modes "
    "the band is where notes sound and the side marks are the ends of the range.";
constexpr const char* movementNote =
    "Turning's full scale is the sound's rotation setting; the impact mark is the tap strength "
    "needed to play a note.";

// Builds from pointer and length, so the view needs no terminating null.
QString text(std::string_view value) {
    return QString::fromUtf8(value.data(), qsizetype(value.size()));
}

/// A card titled `title` holding `parts`, top to bottom.
Card* card(const QString& title, std::initializer_list<QWidget*> parts) {
    auto* result = new Card;
    result->addWidget(panelTitle(title));
    for (QWidget* part : parts) {
        result->addWidget(part);
    }
    return result;
}

/// A widget that stacks `parts` 10 points apart, as a card does.
QWidget* stack(std::initializer_list<QWidget*> parts) {
    auto* result = new QWidget;
    // Expanding horizontally so the stack fills the card's width instead of its contents' width.
    result->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    QVBoxLayout* column = panelColumn(result, Card::spacing);
    for (QWidget* part : parts) {
        column->addWidget(part);
    }
    return result;
}

// Starts empty; showMotion gives it the reason text when it shows.
QLabel* missingText() {
    return Typography::label({}, TextStyle::body, Color::secondary());
}

QLabel* note(const char* value, TextStyle style = TextStyle::caption) {
    return Typography::label(QString::fromUtf8(value), style, Color::secondary());
}

/// Shows a motion card's `part` for valid motion data, else `missing` saying why there is none;
/// true when the part shows.
bool showMotion(QLabel* missing, QWidget* part, MotionData state) {
    const bool valid = state == MotionData::valid;
    syncShown(missing, !valid);
    syncShown(part, valid);
    // The reason is written only while the part is hidden; a valid state leaves the last reason in
    // the hidden label.
    if (!valid) {
        syncText(missing, text(motionDataText(state)));
    }
    return valid;
}

SymbolTickLabel* symbolLabel(const char* name, FontVariant variant = {}) {
    auto* label = new SymbolTickLabel(TextStyle::callout, variant);
    label->setObjectName(QString::fromLatin1(name));
    return label;
}

} // namespace

MotionOverview::MotionOverview(DeviceLink& link, SoundEditing& sound, QWidget* parent)
    : QWidget(parent), link_(link), sound_(sound),
      // Cards side by side end level: each takes its row's height, its content at the top.
      grid_(new CardGrid(minimumColumnWidth, spacing)) {
    setObjectName(QStringLiteral("overview"));
    QVBoxLayout* column = panelColumn(this, 0);
    column->addWidget(grid_);
    // Each build call assigns the members that refresh reads, so the cards must exist before the
    // refresh below.
    grid_->setCards({buildPoseCard(), buildLevelCard(), buildMovementCard(), buildPlayingCard(),
                     buildStrikesCard()});

    // Both change signals go through the one gate; the direct refresh call fills the cards before
    // any signal arrives.
    auto* gate = new RefreshGate(this, [this] { refresh(); });
    gate->follow(&link_, &DeviceLink::changed);
    gate->follow(&sound_, &SoundEditing::changed);
    refresh();
}

QWidget* MotionOverview::buildPoseCard() {
    // The missing-data label and the pose stack are siblings in the card, so showMotion can show
    // one and hide the other.
    poseMissing_ = missingText();
    board_ = new BoardPose;
    tilt_ = symbolLabel("tilt", {.monospaced = true});
    roll_ = symbolLabel("roll", {.monospaced = true});
    auto* angles = new QWidget;
    auto* row = new QHBoxLayout(angles);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(tilt_);
    row->addStretch(1);
    row->addWidget(roll_);
    // It changes as the board passes ten degrees, which should not lay the page out again.
    poseSentence_ = new TickLabel;
    poseSentence_->setObjectName(QStringLiteral("poseSentence"));
    poseSentence_->setWordWrap(true);
    Typography::apply(poseSentence_, TextStyle::caption);
    setForeground(poseSentence_, Color::secondary());
    // Board picture, then the tilt and roll row with the two labels pushed to opposite ends, then
    // the sentence.
    pose_ = stack({board_, angles, poseSentence_});
    return card(QStringLiteral("How it's held"), {poseMissing_, pose_});
}

QWidget* MotionOverview::buildLevelCard() {
    levelMissing_ = missingText();
    level_ = new BubbleLevel;
    levelPart_ = stack({level_, note(levelNote)});
    return card(QStringLiteral("Level"), {levelMissing_, levelPart_});
}

QWidget* MotionOverview::buildMovementCard() {
    movementMissing_ = missingText();
    turning_ = new MotionMeter;
    shake_ = new MotionMeter;
    // Stillness and calibration share one row, held at opposite ends by the stretch between them.
    stillness_ = symbolLabel("stillness");
    calibration_ = symbolLabel("calibration");
    auto* status = new QWidget;
    auto* row = new QHBoxLayout(status);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    row->addWidget(stillness_);
    row->addStretch(1);
    row->addWidget(calibration_);
    movement_ = stack({turning_, shake_, status, note(movementNote)});
    return card(QStringLiteral("Movement"), {movementMissing_, movement_});
}

QWidget* MotionOverview::buildPlayingCard() {
    playing_ = new PlayingNow;
    return card(QStringLiteral("What it plays"), {playing_});
}

QWidget* MotionOverview::buildStrikesCard() {
    compass_ = new StrikeCompass;
    // Starts empty; refreshStrikes sets both its text and its colour.
    strikeSentence_ = note("");
    strikeSentence_->setObjectName(QStringLiteral("strikeSentence"));
    return card(QStringLiteral("Taps and strikes"), {compass_, strikeSentence_});
}

void MotionOverview::refresh() {
    // The frame may be empty; motionData turns that case into a state the motion cards show as
    // missing data.
    const std::optional<TelemetryFrame> frame = link_.telemetry().latest();
    const std::optional<DeviceConfig>& confirmed = link_.session().acknowledged();
    // The configuration the session acknowledged wins; with none acknowledged, the draft being
    // edited is used.
    const DeviceConfig& config = confirmed ? *confirmed : sound_.draft();
    // One state for all three motion cards, so they switch between content and reason text
    // together.
    const MotionData state = motionData(frame);
    refreshPose(frame, state);
    refreshLevel(frame, state, config);
    refreshMovement(frame, state, config);
    // The playing and strike cards take no state: PlayingNow gets the optional frame and handles
    // an empty one itself, and the strikes depend only on the configuration and the link.
    playing_->setFrame(frame, config);
    refreshStrikes(config);
}

void MotionOverview::refreshPose(const std::optional<TelemetryFrame>& frame, MotionData state) {
    if (!showMotion(poseMissing_, pose_, state)) {
        return;
    }
    // Dereferenced only after showMotion reported valid motion data; an invalid state returns
    // above.
    const Pose pose = Pose::of(*frame);
    board_->setPose(pose);
    tilt_->setSymbolText({"arrow.up.and.down", PoseTexts::tilt(pose.pitch)});
    roll_->setSymbolText({"arrow.left.and.right", PoseTexts::roll(pose.roll)});
    poseSentence_->setText(QString::fromStdString(PoseTexts::sentence(pose.pitch, pose.roll)));
}

void MotionOverview::refreshLevel(const std::optional<TelemetryFrame>& frame, MotionData state,
                                  const DeviceConfig& config) {
    if (!showMotion(levelMissing_, levelPart_, state)) {
        return;
    }
    level_->setLevel(frame->pitch(), frame->roll(), LevelMarks::of(config));
}

void MotionOverview::refreshMovement(const std::optional<TelemetryFrame>& frame, MotionData state,
                                     const DeviceConfig& config) {
    if (!showMotion(movementMissing_, movement_, state)) {
        return;
    }
    const Movement movement = Movement::of(*frame);
    // The meters come in order: index 0 goes to the turning meter, index 1 to the shake meter.
    const auto meters = movementMeters(movement, config);
    turning_->setReading(meters[0]);
    shake_->setReading(meters[1]);
    stillness_->setSymbolText(movement.stillness());
    calibration_->setSymbolText(movement.calibration());
}

void MotionOverview::refreshStrikes(const DeviceConfig& config) {
    std::optional<CompassHit> hit;
    // The last hit is copied into a CompassHit when there is one; otherwise the compass gets no
    // hit.
    if (const auto& last = link_.lastHit()) {
        hit = CompassHit{last->direction, last->note, last->time};
    }
    compass_->setStrikes(config, hit, link_.clock());
    const StrikeSentence sentence =
        StrikeSentence::make(config, link_.session().unsupported(VeltoParam::strikeDirections));
    syncText(strikeSentence_, QString::fromStdString(sentence.text));
    // The foreground is reset only when the amber flag flips, so refreshes that keep the flag
    // leave the label's colour alone.
    if (sentence.needsFirmware != strikeSentenceAmber_) {
        strikeSentenceAmber_ = sentence.needsFirmware;
        setForeground(strikeSentence_,
                      strikeSentenceAmber_ ? Color::Veltoria::amber() : Color::secondary());
    }
}

} // namespace veltoria
