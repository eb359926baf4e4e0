#pragma once

#include <QPointer>
#include <QScrollArea>

class QBoxLayout;

namespace veltoria {

class AppInstrument;
class DeviceLink;
class InstrumentControls;
class InstrumentRing;
class InstrumentStatusLine;
class RollReadout;
class StrengthTrace;
class TiltStrip;

/// The application's instrument screen: live feedback (the status line, the ring, the tilt
/// strip, the roll and the strength of the push) beside the instrument's settings, side by side
/// when the screen is wide enough and one under the other otherwise. It keeps no state of the
/// instrument's: it draws the instrument's snapshot and preferences, and while it is on screen it
/// tells the instrument so (the stream then runs at 100 Hz and the snapshot follows it).
class InstrumentView : public QScrollArea {
    Q_OBJECT

public:
    /// Wider than this, the feedback and the controls stand side by side.
    static constexpr int twoColumnsAbove = 760;
    /// The controls' width beside the feedback.
    static constexpr int controlsWidth = 330;
    static constexpr int columnSpacing = 20;
    /// The ring shrinks to keep the tilt strip and the push trace in view, down to this side;
    /// below it its notes would crowd.
    static constexpr int smallestFittedRing = 240;

    explicit InstrumentView(AppInstrument& instrument, DeviceLink& link, QWidget* parent = nullptr);
    ~InstrumentView() override;

    /// Whether a screen `width` points wide shows two columns.
    static bool twoColumns(int width) { return width > twoColumnsAbove; }
    /// Whether the screen shows two columns now.
    bool showsTwoColumns() const;

    InstrumentStatusLine* statusLine() const { return status_; }
    InstrumentRing* ring() const { return ring_; }
    TiltStrip* tiltStrip() const { return tilt_; }
    RollReadout* rollReadout() const { return roll_; }
    StrengthTrace* strengthTrace() const { return trace_; }
    InstrumentControls* controls() const { return controls_; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildFeedback();
    void arrange();
    /// Sizes the ring so that the feedback, from the status line to the push trace, fits the
    /// visible height, between `smallestFittedRing` and the ring's largest side.
    void fitRing();
    void refresh();
    void setOnScreen(bool onScreen);

    DeviceLink& link_;
    // The instrument outlives the view in the application; in tests it may not.
    QPointer<AppInstrument> instrument_;
    bool onScreen_ = false;
    QBoxLayout* columns_ = nullptr;
    QWidget* feedback_ = nullptr;
    InstrumentStatusLine* status_ = nullptr;
    InstrumentRing* ring_ = nullptr;
    TiltStrip* tilt_ = nullptr;
    RollReadout* roll_ = nullptr;
    StrengthTrace* trace_ = nullptr;
    InstrumentControls* controls_ = nullptr;
};

} // namespace veltoria
