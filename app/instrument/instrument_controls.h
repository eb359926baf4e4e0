#pragma once

#include "kit/instrument/impulse_settings.h"
#include "kit/instrument/up_axis.h"

#include <QString>
#include <QWidget>

#include <vector>

class QComboBox;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace veltoria {

class AppInstrument;
class FailureNote;
class PrefSlider;
class SegmentButton;
class Stepper;
class ToggleSwitch;

/// The settings panel of the instrument screen: every setting of the application's own
/// instrument in five cards ("Instrument", "Detection", "Tilt", "Up and N", "Output"), the two
/// actions that re-orient it to the way the board is held, and the switch of the application's
/// own MIDI source. Each control shows one field of the instrument preferences and writes that
/// field alone; the instrument hands the change on to the runner and stores it. A refresh never
/// writes back.
class InstrumentControls : public QWidget {
    Q_OBJECT

public:
    explicit InstrumentControls(AppInstrument& instrument, QWidget* parent = nullptr);

    /// The board axis that counts as north for `up`: "+X axis", "−Y axis" (with U+2212), or
    /// "forward mark" when its forward lies between the board's axes.
    static QString axisName(const UpAxis& up);
    /// "N is where the board's +X axis points, turned 0°."
    static QString northText(const ImpulseSettings& settings);

    // The controls, for the tests.
    QComboBox* scalePicker() const { return scale_; }
    QComboBox* dingPicker() const { return ding_; }
    const std::vector<SegmentButton*>& layoutSegments() const { return layout_; }
    QLabel* toneFields() const { return toneFields_; }
    const std::vector<SegmentButton*>& mountingSegments() const { return mounting_; }
    /// The slider labelled `label`; null when there is none.
    PrefSlider* slider(const QString& label) const;
    ToggleSwitch* tapCountSwitch() const { return tapCount_; }
    QComboBox* upPicker() const { return up_; }
    QPushButton* poseButton() const { return pose_; }
    QPushButton* northButton() const { return north_; }
    QLabel* northLine() const { return northLine_; }
    ToggleSwitch* midiSwitch() const { return midi_; }
    /// Why switching application MIDI on failed; hidden while nothing failed.
    FailureNote* midiError() const { return midiError_; }
    QLabel* channelLabel() const { return channelLabel_; }
    Stepper* channelStepper() const { return channel_; }

private:
    void buildInstrument(QVBoxLayout* column);
    void buildDetection(QVBoxLayout* column);
    void buildTilt(QVBoxLayout* column);
    void buildUpAndNorth(QVBoxLayout* column);
    void buildOutput(QVBoxLayout* column);
    PrefSlider* addSlider(QVBoxLayout* section, PrefSlider* slider);

    void refresh();
    void refreshUpPicker();
    void chooseScale(const QString& id);

    AppInstrument& instrument_;
    QComboBox* scale_ = nullptr;
    QComboBox* ding_ = nullptr;
    std::vector<SegmentButton*> layout_;
    QLabel* toneFields_ = nullptr;
    std::vector<SegmentButton*> mounting_;
    std::vector<PrefSlider*> sliders_;
    ToggleSwitch* tapCount_ = nullptr;
    QComboBox* up_ = nullptr;
    QPushButton* pose_ = nullptr;
    QPushButton* north_ = nullptr;
    QLabel* northLine_ = nullptr;
    ToggleSwitch* midi_ = nullptr;
    FailureNote* midiError_ = nullptr;
    QLabel* channelLabel_ = nullptr;
    Stepper* channel_ = nullptr;
};

} // namespace veltoria
