#pragma once

#include "kit/platform/audio_output.h"

#include <QAudioDevice>
#include <QByteArray>
#include <QTimer>

#include <functional>
#include <memory>

class QAudioSink;
class QIODevice;

namespace veltoria {

/// Plays mono audio on the desktop's default output through a Qt Multimedia audio sink in push
/// mode, as 32-bit float samples: converts and queues what it is given, and hands the queue to
/// the sink as fast as the sink takes it, never holding more than `maxBacklog` seconds.
///
/// Main thread only, like the sink it drives.
class QtAudioOutput final : public AudioOutput {
public:
    /// The device to play on; a null device stands for a computer without audio output.
    using DeviceFinder = std::function<QAudioDevice()>;

    /// Seconds of samples held while the sink is busy; older ones give way to newer ones, so
    /// a stalled device never delays the sound by more than this.
    static constexpr double maxBacklog = 0.5;
    /// Seconds of samples the sink's own buffer is asked to hold.
    static constexpr double sinkBuffer = 0.2;
    /// How often samples the sink could not take yet are offered again, in milliseconds.
    static constexpr int feedIntervalMs = 10;

    /// An output that plays on the default device of the moment, or on what `findDevice` gives.
    explicit QtAudioOutput(DeviceFinder findDevice = defaultDevice());
    ~QtAudioOutput() override;
    QtAudioOutput(const QtAudioOutput&) = delete;
    QtAudioOutput& operator=(const QtAudioOutput&) = delete;

    Result<void> start(double sampleRate) override;
    Result<void> setSampleRate(double sampleRate) override;
    void push(std::span<const float> samples) override;
    void stop() override;

    /// Whether a sink is open and playing (or waiting for samples).
    bool running() const { return sink_ != nullptr; }
    /// Bytes converted but not yet taken by the sink.
    qsizetype backlogBytes() const { return backlog_.size(); }

    /// The desktop's default audio output at the time of each call.
    static DeviceFinder defaultDevice();

private:
    struct Opened;
    Result<Opened> open(double sampleRate) const;
    void adopt(Opened opened);
    void feed();
    qsizetype backlogLimit() const;

    DeviceFinder findDevice_;
    std::unique_ptr<QAudioSink> sink_;
    QIODevice* input_ = nullptr; // the sink's push device, owned by the sink
    double rate_ = 0;
    QByteArray backlog_;
    QTimer feeder_;
};

} // namespace veltoria
