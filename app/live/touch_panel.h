#pragma once

#include "kit/link/telemetry_frame.h"
#include "kit/live/sensor_panel_texts.h"

#include <QWidget>

#include <optional>

class QLabel;

namespace veltoria {

class IconLabel;

/// The touch strip drawn as a rounded bar 44 points high with one circle per contact, sized by
/// the contact and placed along the bar; hidden from accessibility.
class TouchStrip : public QWidget {
    Q_OBJECT

public:
    static constexpr int stripHeight = 44;

    explicit TouchStrip(QWidget* parent = nullptr);

    /// Draws `touches`; repaints only when they changed.
    void setTouches(const TouchList& touches);
    const TouchList& touches() const { return touches_; }

    QSize sizeHint() const override { return {200, stripHeight}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TouchList touches_;
};

/// "Linear sensor": the contacts on the touch strip of the newest frame, or why there are none
/// (no data yet, or the strip is not running). As one accessibility element it reads its
/// summary. Main thread only.
class TouchPanel : public QWidget {
    Q_OBJECT

public:
    explicit TouchPanel(QWidget* parent = nullptr);

    /// Shows `frame`, the history's newest, or none before the first. Touches only what changed.
    void setFrame(const std::optional<TelemetryFrame>& frame);

    const SensorPanelTexts::Touch& content() const { return content_; }

private:
    QLabel* noData_;
    TouchStrip* strip_;
    QLabel* touchLine_;
    IconLabel* notDetected_;
    QLabel* notDetectedNote_;
    SensorPanelTexts::Touch content_;
    bool quietLine_ = false;
};

} // namespace veltoria
