#pragma once

#include "kit/link/device_config.h"
#include "kit/link/telemetry_frame.h"
#include "kit/live/motion_pose.h"

#include <QWidget>

#include <optional>

class QLabel;

namespace veltoria {

class DeviceLink;
class SoundEditing;
class BoardPose;
class BubbleLevel;
class CardGrid;
class MotionMeter;
class PlayingNow;
class StrikeCompass;
class SymbolTickLabel;
class TickLabel;

/// The Sensors tab's Overview page: five cards that tell in words and pictures how the board is
/// held, how it moves, what the instrument plays in this pose and how its taps and strikes are
/// set up, in as many columns as fit. It reads the newest sensor frame, the last strike and the
/// sound the instrument confirmed (else the one being edited); it never asks the instrument.
///
/// It follows the link and the sound being edited at most once per event-loop turn while on
/// screen; a refresh repaints the pictures and texts that changed, never rebuilds widgets or
/// lays the page out again for a new value. Main thread only.
class MotionOverview : public QWidget {
    Q_OBJECT

public:
    /// The narrowest a column of cards gets, and the room between columns and rows.
    static constexpr int minimumColumnWidth = 300;
    static constexpr int spacing = 16;

    /// Builds the page over `link` and `sound`, which outlive it.
    explicit MotionOverview(DeviceLink& link, SoundEditing& sound, QWidget* parent = nullptr);

    CardGrid* grid() const { return grid_; }
    BoardPose* boardPose() const { return board_; }
    BubbleLevel* bubbleLevel() const { return level_; }
    MotionMeter* turningMeter() const { return turning_; }
    MotionMeter* shakeMeter() const { return shake_; }
    PlayingNow* playingNow() const { return playing_; }
    StrikeCompass* strikeCompass() const { return compass_; }

private:
    QWidget* buildPoseCard();
    QWidget* buildLevelCard();
    QWidget* buildMovementCard();
    QWidget* buildPlayingCard();
    QWidget* buildStrikesCard();
    void refresh();
    void refreshPose(const std::optional<TelemetryFrame>& frame, MotionData state);
    void refreshLevel(const std::optional<TelemetryFrame>& frame, MotionData state,
                      const DeviceConfig& config);
    void refreshMovement(const std::optional<TelemetryFrame>& frame, MotionData state,
                         const DeviceConfig& config);
    void refreshStrikes(const DeviceConfig& config);

    DeviceLink& link_;
    SoundEditing& sound_;
    CardGrid* grid_;
    // One text per motion card for when there is no usable frame, and the card's pictures.
    QLabel* poseMissing_ = nullptr;
    QWidget* pose_ = nullptr;
    BoardPose* board_ = nullptr;
    SymbolTickLabel* tilt_ = nullptr;
    SymbolTickLabel* roll_ = nullptr;
    TickLabel* poseSentence_ = nullptr;
    QLabel* levelMissing_ = nullptr;
    QWidget* levelPart_ = nullptr;
    BubbleLevel* level_ = nullptr;
    QLabel* movementMissing_ = nullptr;
    QWidget* movement_ = nullptr;
    MotionMeter* turning_ = nullptr;
    MotionMeter* shake_ = nullptr;
    SymbolTickLabel* stillness_ = nullptr;
    SymbolTickLabel* calibration_ = nullptr;
    PlayingNow* playing_ = nullptr;
    StrikeCompass* compass_ = nullptr;
    QLabel* strikeSentence_ = nullptr;
    bool strikeSentenceAmber_ = false;
};

} // namespace veltoria
