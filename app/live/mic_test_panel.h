#pragma once

#include <QList>
#include <QStringList>
#include <QWidget>

class QLabel;

namespace veltoria {

class AppModel;
class MicWaveform;
class ToggleSwitch;

/// The "Microphone" section of the Sensors tab: the switches of the microphone test and of the
/// playthrough, the live level picture, a line of statistics and the test's status, all read
/// from the central model's microphone test. It keeps no state of its own and acts through the
/// model; the switches are offered only while the instrument's last hello reports a microphone.
///
/// Main thread only.
class MicTestPanel : public QWidget {
    Q_OBJECT

public:
    explicit MicTestPanel(AppModel& model, QWidget* parent = nullptr);

    ToggleSwitch* captureSwitch() const { return capture_; }
    ToggleSwitch* playthroughSwitch() const { return playthrough_; }
    MicWaveform* waveform() const { return waveform_; }

private:
    QWidget* buildOffered();
    void refresh();
    void showStatistics(const QStringList& items);

    AppModel& model_;
    QWidget* offered_ = nullptr;
    QLabel* unavailable_ = nullptr;
    ToggleSwitch* capture_ = nullptr;
    ToggleSwitch* playthrough_ = nullptr;
    MicWaveform* waveform_ = nullptr;
    QList<QLabel*> statistics_;
    QLabel* status_ = nullptr;
};

} // namespace veltoria
