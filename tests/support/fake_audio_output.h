#pragma once

#include "kit/platform/audio_output.h"

#include <optional>
#include <string>
#include <vector>

namespace veltoria::test {

/// An audio output that records what it is asked to play and can be told to refuse, like a
/// computer without an audio device.
class FakeAudioOutput final : public AudioOutput {
public:
    /// While set, `start` fails with this text.
    std::optional<std::string> startFailure;
    /// While set, `setSampleRate` fails with this text.
    std::optional<std::string> rateFailure;

    std::vector<double> starts;      ///< the rate of every successful start
    std::vector<double> rateChanges; ///< every rate accepted while running
    std::vector<std::vector<float>> pushed;
    int stops = 0;
    std::optional<double> rate; ///< the rate played at while running

    Result<void> start(double sampleRate) override {
        if (startFailure) {
            rate.reset();
            return Failure{*startFailure};
        }
        starts.push_back(sampleRate);
        rate = sampleRate;
        return {};
    }

    Result<void> setSampleRate(double sampleRate) override {
        if (rateFailure) {
            return Failure{*rateFailure};
        }
        rateChanges.push_back(sampleRate);
        rate = sampleRate;
        return {};
    }

    void push(std::span<const float> samples) override {
        if (rate) {
            pushed.emplace_back(samples.begin(), samples.end());
        }
    }

    void stop() override {
        ++stops;
        rate.reset();
    }
};

} // namespace veltoria::test
