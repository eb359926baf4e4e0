#pragma once

#include <QList>
#include <QStringList>
#include <QWidget>

class QLabel;

namespace veltoria {

class DeviceLink;
class MicTest;
class MicWaveform;
class ToggleSwitch;

/// The "Microphone" section of the Sensors tab: the switches of the microphone test and of the
/// playthrough, the live level picture, a line of statistics and the test's status, all read
/// from the microphone test. It keeps no state of its own and acts through the test; the
/// instrument's hello comes from the link; the switches are offered only while the instrument's
/// last hello reports a microphone.
///
/// Main thread only.
class MicTestPanel : public QWidget {
    Q_OBJECT

public:
    explicit MicTestPanel(MicTest& mic, DeviceLink& link, QWidget* parent = nullptr);

    ToggleSwitch* captureSwitch() const { return capture_; }
    ToggleSwitch* playthroughSwitch() const { return playthrough_; }
    MicWaveform* waveform() const { return waveform_; }

private:
    QWidget* buildOffered();
    void refresh();
    void showStatistics(const QStringList& items);

    MicTest& mic_;
    DeviceLink& link_;
    QWidget* offered_ = nullptr;
    QLabel* unavailable_ = nullptr;
    ToggleSwitch* capture_ = nullptr;
    ToggleSwitch* playthrough_ = nullptr;
    MicWaveform* waveform_ = nullptr;
    QList<QLabel*> statistics_;
    QLabel* status_ = nullptr;
};

} // namespace veltoria
