#pragma once

#include "kit/link/device_config.h"
#include "kit/link/telemetry_frame.h"
#include "kit/live/playing_now_content.h"

#include <QWidget>

#include <optional>

class QLabel;

namespace veltoria {

class IconLabel;
class SymbolTickLabel;
class TickLabel;
class ZoneStrip;

/// The played range as a track with tick marks per octave, the dot where the board or the
/// finger stands in it (in the signal colour while it sounds) and the end notes' names below.
/// It paints its whole area itself, in the card's colour, and repaints only when its values
/// changed. Main thread only.
class NoteRuler : public QWidget {
    Q_OBJECT

public:
    static constexpr int rulerHeight = 34;

    explicit NoteRuler(QWidget* parent = nullptr);

    void setValues(const NoteRulerValues& values);
    const NoteRulerValues& values() const { return values_; }

    QSize sizeHint() const override { return {240, rulerHeight}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    NoteRulerValues values_;
    /// The dot's leading edge as last painted; none when no dot was.
    std::optional<double> drawnDot_;
};

/// "What it plays": the play mode, then, from the newest frame and the sound, the note a
/// strike would play in this pose over the zone strip (tilt plus strike), the note ruler with
/// a status line (touch strip, tilt notes, theremin), or that there is no data. Main thread
/// only.
class PlayingNow : public QWidget {
    Q_OBJECT

public:
    explicit PlayingNow(QWidget* parent = nullptr);

    /// Shows what `config` plays for `frame`; touches only what changed.
    void setFrame(const std::optional<TelemetryFrame>& frame, const DeviceConfig& config);

    const PlayingNowContent& content() const { return content_; }
    ZoneStrip* zoneStrip() const { return zoneStrip_; }
    NoteRuler* ruler() const { return ruler_; }

private:
    QWidget* buildStrike();
    QWidget* buildRuler();

    PlayingNowContent content_;
    IconLabel* header_;
    QLabel* noData_;
    QWidget* strike_ = nullptr;
    ZoneStrip* zoneStrip_ = nullptr;
    SymbolTickLabel* octave_ = nullptr;
    TickLabel* strikeNote_ = nullptr;
    QWidget* rulerPart_ = nullptr;
    NoteRuler* ruler_ = nullptr;
    TickLabel* status_ = nullptr;
    QLabel* approximate_ = nullptr;
};

} // namespace veltoria
