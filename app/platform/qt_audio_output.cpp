/*
 * Plays mono float samples through a Qt audio sink in push mode, with a byte backlog between
 * callers and the sink. start and setSampleRate each open a sink through open, then hand it over
 * with adopt; start stops first, while setSampleRate stops only once the new sink is open. push
 * appends samples to the backlog, trims it to maxBacklog seconds by dropping the oldest, and calls
 * feed, which writes what the sink takes and runs a timer while bytes remain. stop clears the
 * sink, the backlog and the timer together.
 */
#include "app/platform/qt_audio_output.h"

#include "kit/base/format.h"

#include <QAudioFormat>
#include <QAudioSink>
#include <QMediaDevices>

#include <cmath>
#include <limits>
#include <utility>

namespace veltoria {

namespace {

// The backlog limit and its trimming count in whole samples of this size.
constexpr qsizetype bytesPerSample = sizeof(float);

QAudioFormat monoFloat(int sampleRate) {
    QAudioFormat format;
    format.setSampleRate(sampleRate);
    format.setChannelCount(1);
    format.setSampleFormat(QAudioFormat::Float);
    return format;
}

// Names the device in failure texts, or uses a general phrase when the device has no description.
std::string deviceName(const QAudioDevice& device) {
    const QString name = device.description();
    return name.isEmpty() ? std::string("The audio output")
                          : "The audio output \"" + name.toStdString() + "\"";
}

} // namespace

// A sink already started but not yet adopted, so a failed open leaves the playing sink untouched;
// rate holds the rate as asked, before rounding.
struct QtAudioOutput::Opened {
    std::unique_ptr<QAudioSink> sink;
    QIODevice* input = nullptr;
    double rate = 0;
};

QtAudioOutput::QtAudioOutput(DeviceFinder findDevice) : findDevice_(std::move(findDevice)) {
    feeder_.setInterval(feedIntervalMs);
    QObject::connect(&feeder_, &QTimer::timeout, &feeder_, [this] { feed(); });
}

QtAudioOutput::~QtAudioOutput() {
    stop();
}

QtAudioOutput::DeviceFinder QtAudioOutput::defaultDevice() {
    return [] { return QMediaDevices::defaultAudioOutput(); };
}

Result<void> QtAudioOutput::start(double sampleRate) {
    stop();
    Result<Opened> opened = open(sampleRate);
    if (!opened) {
        return Failure{opened.error()};
    }
    adopt(std::move(*opened));
    return {};
}

Result<void> QtAudioOutput::setSampleRate(double sampleRate) {
    if (!running()) {
        return Failure{"The audio output is not playing."};
    }
    // The new sink is opened before the old one goes, so a refused rate leaves the sound on.
    Result<Opened> opened = open(sampleRate);
    if (!opened) {
        return Failure{opened.error()};
    }
    stop(); // what is still queued belongs to the old rate
    adopt(std::move(*opened));
    return {};
}

void QtAudioOutput::push(std::span<const float> samples) {
    if (!running() || samples.empty()) {
        return;
    }
    backlog_.append(reinterpret_cast<const char*>(samples.data()),
                    static_cast<qsizetype>(samples.size_bytes()));
    // Whole samples go from the front, so the bytes keep their place within a sample even after
    // the sink took part of one.
    const qsizetype excess = backlog_.size() - backlogLimit();
    if (excess > 0) {
        // Rounds the excess up to whole samples: with 4-byte samples, an excess of 5 bytes removes
        // 8.
        backlog_.remove(0, (excess + bytesPerSample - 1) / bytesPerSample * bytesPerSample);
    }
    feed();
}

// Works when nothing is open as well, since start calls it before every open.
void QtAudioOutput::stop() {
    feeder_.stop();
    backlog_.clear();
    input_ = nullptr;
    rate_ = 0;
    if (sink_) {
        sink_->stop();
        sink_.reset();
    }
}

Result<QtAudioOutput::Opened> QtAudioOutput::open(double sampleRate) const {
    // Written as a negated range test so that NaN fails too; the upper bound keeps the rounding to
    // int in range.
    if (!(sampleRate >= 1 && sampleRate <= std::numeric_limits<int>::max())) {
        return Failure{cformat("The audio output cannot play at %.10g Hz.", sampleRate)};
    }
    const QAudioDevice device = findDevice_ ? findDevice_() : QAudioDevice();
    if (device.isNull()) {
        return Failure{"No audio output device is available on this computer."};
    }
    // 44100.4 Hz asks the sink for 44100 Hz, while rate_ keeps 44100.4 for the backlog limit.
    const int rate = static_cast<int>(std::lround(sampleRate));
    const QAudioFormat format = monoFloat(rate);
    if (!device.isFormatSupported(format)) {
        return Failure{cformat("%s does not play mono 32-bit float audio at %d Hz.",
                               deviceName(device), rate)};
    }
    Opened opened{std::make_unique<QAudioSink>(device, format), nullptr, sampleRate};
    // At 48000 Hz this asks for 0.2 s, which is 9600 samples or 38400 bytes.
    opened.sink->setBufferSize(format.bytesForDuration(static_cast<qint64>(sinkBuffer * 1e6)));
    opened.input = opened.sink->start();
    // The unique_ptr destroys a sink that failed here.
    if (opened.input == nullptr || opened.sink->error() != QAudio::NoError) {
        return Failure{deviceName(device) + " could not be opened."};
    }
    return opened;
}

void QtAudioOutput::adopt(Opened opened) {
    sink_ = std::move(opened.sink);
    input_ = opened.input;
    rate_ = opened.rate;
}

void QtAudioOutput::feed() {
    // Loops because the sink may take only part of the backlog in one write.
    while (!backlog_.isEmpty() && input_ != nullptr) {
        const qint64 written = input_->write(backlog_.constData(), backlog_.size());
        if (written <= 0) {
            break; // the sink is full (or failed); the timer offers the rest again
        }
        backlog_.remove(0, static_cast<qsizetype>(written));
    }
    // The timer runs only while bytes wait, so an idle output takes no timeouts.
    if (backlog_.isEmpty()) {
        feeder_.stop();
    } else if (!feeder_.isActive()) {
        feeder_.start();
    }
}

qsizetype QtAudioOutput::backlogLimit() const {
    // At 48000 Hz, 0.5 s is 24000 samples or 96000 bytes; the floor of one sample keeps a tiny
    // rate from allowing nothing.
    const auto samples = static_cast<qsizetype>(std::ceil(rate_ * maxBacklog));
    return std::max<qsizetype>(samples, 1) * bytesPerSample;
}

} // namespace veltoria
