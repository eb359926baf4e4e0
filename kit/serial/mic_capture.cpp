#include "kit/serial/mic_capture.h"

#include "kit/serial/raw_serial.h"

#include <algorithm>
#include <cmath>

namespace veltoria {
namespace {

const char* const refusedText = "The connected firmware does not offer microphone test capture.";
// The advice first, in words; the identifiers the search used on a line of their own, for
// whoever compares them with the system's device list.
const char* const portMissingText =
    "The board's microphone port was not found. Check that the board is plugged in and shows "
    "up as a USB device.\nLooked for: USB device 1209:0003, serial interface 5.";

std::string couldNotOpen(const std::string& reason) {
    return "Could not open the board's microphone port (" + reason + ").";
}

std::string stoppedText(const std::string& path) {
    return "Stopped listening on " + path +
           ": the port closed. Switch the capture off and on again to retry.";
}

} // namespace

struct MicCapture::Anchor {
    MicCapture* capture;
};

MicCapture::MicCapture(Services services)
    : services_(std::move(services)), anchor_(std::make_shared<Anchor>(Anchor{this})) {
}

MicCapture::~MicCapture() {
    endReading();
}

void MicCapture::setChangeHandler(std::function<void()> handler) {
    changed_ = std::move(handler);
}

void MicCapture::setWanted(bool on, const std::function<bool()>& start,
                           const std::function<void()>& stop) {
    wanted_ = on;
    if (on) {
        if (start()) {
            beginReading();
        } else {
            wanted_ = false;
            status_ = refusedText;
        }
    } else {
        stop();
        endReading();
        status_.clear();
        level_ = 0;
    }
    announce();
}

void MicCapture::disconnect() {
    if (!wanted_) {
        return;
    }
    wanted_ = false;
    endReading();
    level_ = 0;
    status_.clear();
    announce();
}

void MicCapture::endReading() {
    reader_.reset(); // joins the reader thread, which closes the port
    ++openGeneration_;
    stopPlayer();
}

void MicCapture::setPlaythrough(bool on) {
    playthrough_ = on;
    if (!on) {
        stopPlayer();
    }
    announce();
}

void MicCapture::beginReading() {
    endReading();
    frames_ = 0;
    dropped_ = 0;
    sampleRate_ = 0;
    const std::optional<std::string> path =
        services_.findPcmPort ? services_.findPcmPort() : std::nullopt;
    if (!path) {
        status_ = portMissingText;
        return;
    }
    Result<UniqueFd> port = RawSerial::openForReading(*path);
    if (!port) {
        status_ = couldNotOpen(port.error());
        return;
    }
    const std::uint64_t generation = ++openGeneration_;
    auto reader = SerialReader::start(std::move(port.value()), "veltoria.mic-pcm", readLimit,
                                      readHandlers(generation, *path));
    if (!reader) {
        status_ = couldNotOpen(reader.error());
        return;
    }
    reader_ = std::move(reader.value());
    status_ = "Listening on " + *path;
    scheduleNoDataCheck(generation, *path);
}

SerialReader::Handlers MicCapture::readHandlers(std::uint64_t generation, const std::string& path) {
    // Each reading parses with its own parser on its own thread, and tags its batches so that
    // those arriving after it ended are dropped.
    SerialReader::Handlers handlers;
    handlers.bytes = [parser = PcmStream::Parser(), main = &services_.mainThread,
                      anchor = std::weak_ptr<Anchor>(anchor_),
                      generation](std::span<const std::uint8_t> bytes) mutable {
        std::vector<PcmStream::Frame> batch = parser.push(bytes);
        if (batch.empty()) {
            return;
        }
        main->post([anchor, generation, batch = std::move(batch)] {
            if (const auto alive = anchor.lock()) {
                alive->capture->apply(generation, batch);
            }
        });
    };
    // The board unplugged or reset: the port hung up and the reading stopped by itself.
    handlers.ended = [main = &services_.mainThread, anchor = std::weak_ptr<Anchor>(anchor_),
                      generation, path] {
        main->post([anchor, generation, path] {
            if (const auto alive = anchor.lock()) {
                alive->capture->readingEnded(generation, path);
            }
        });
    };
    return handlers;
}

void MicCapture::readingEnded(std::uint64_t generation, const std::string& path) {
    if (generation != openGeneration_) {
        return; // that reading was stopped or replaced before its end came through
    }
    // The switch stays on, as with a port that can't be opened: switching off and on retries.
    endReading();
    level_ = 0;
    status_ = stoppedText(path);
    announce();
}

void MicCapture::scheduleNoDataCheck(std::uint64_t generation, const std::string& path) {
    services_.timers.post(noDataDelay, [main = &services_.mainThread,
                                        anchor = std::weak_ptr<Anchor>(anchor_), generation, path] {
        main->post([anchor, generation, path] {
            if (const auto alive = anchor.lock()) {
                alive->capture->checkForData(generation, path);
            }
        });
    });
}

void MicCapture::checkForData(std::uint64_t generation, const std::string& path) {
    if (!wanted_ || generation != openGeneration_ || frames_ != 0) {
        return;
    }
    status_ =
        "No microphone data on " + path + " yet. Unplug and reconnect the board, then try again.";
    announce();
}

void MicCapture::apply(std::uint64_t generation, const std::vector<PcmStream::Frame>& batch) {
    if (generation != openGeneration_) {
        return; // read before the capture was stopped or restarted
    }
    std::vector<float> samples;
    for (const PcmStream::Frame& frame : batch) {
        ++frames_;
        if (frame.dropped()) {
            ++dropped_;
        }
        sampleRate_ = frame.sampleRate;
        samples.resize(frame.samples.size());
        float peak = 0;
        double squares = 0;
        for (std::size_t i = 0; i < samples.size(); ++i) {
            const float x = static_cast<float>(frame.samples[i]) / 32768.0F;
            samples[i] = x;
            peak = std::max(peak, std::fabs(x));
            squares += static_cast<double>(x) * x;
        }
        level_ = peak;
        const double rms = samples.empty() ? 0.0 : std::sqrt(squares / samples.size());
        waveformRing_[waveformCount_ % historyLength] = static_cast<float>(rms);
        ++waveformCount_;
        if (playthrough_) {
            play(frame.sampleRate, samples);
        }
    }
    publishWaveform();
    announce();
}

void MicCapture::play(std::uint32_t rate, const std::vector<float>& samples) {
    // No audio format takes a rate of 0 or one far beyond any device; playing such a frame at the
    // previous rate would only sound wrong.
    if (rate == 0 || rate > maxPlaybackRate) {
        return;
    }
    if (!playerRate_) {
        if (!services_.audio.start(rate)) {
            return; // no output now; the next frame tries again
        }
        playerRate_ = rate;
    } else if (std::fabs(*playerRate_ - rate) > 0.5 && services_.audio.setSampleRate(rate)) {
        playerRate_ = rate;
    }
    services_.audio.push(samples);
}

void MicCapture::stopPlayer() {
    if (playerRate_) {
        services_.audio.stop();
        playerRate_.reset();
    }
}

void MicCapture::publishWaveform() {
    if (waveformCount_ < historyLength) {
        waveform_.assign(waveformRing_.begin(),
                         waveformRing_.begin() + static_cast<std::ptrdiff_t>(waveformCount_));
        return;
    }
    const auto oldest = static_cast<std::ptrdiff_t>(waveformCount_ % historyLength);
    waveform_.assign(waveformRing_.begin() + oldest, waveformRing_.end());
    waveform_.insert(waveform_.end(), waveformRing_.begin(), waveformRing_.begin() + oldest);
}

void MicCapture::announce() {
    if (changed_) {
        changed_();
    }
}

} // namespace veltoria
