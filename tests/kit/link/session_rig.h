#pragma once

#include "kit/base/format.h"
#include "kit/link/config_session.h"
#include "tests/support/fake_velto_instrument.h"
#include "tests/support/virtual_time.h"

#include <cmath>
#include <cstdint>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <vector>

namespace veltoria::test {

/// A session wired to a fake instrument in virtual time, the way the application wires it to
/// the MIDI client: each request goes to the instrument unless it is unplugged, and each message
/// the instrument sends reaches `receive` at the time it left.
class SessionRig {
public:
    using Bytes = std::vector<std::uint8_t>;

    explicit SessionRig(FakeVeltoInstrument::Setup setup = {})
        : device(
              clock, scheduler,
              [this](const Bytes& message, double time) { session.receive(message, time); },
              std::move(setup)) {}

    VirtualClock clock{1000.0};
    VirtualScheduler scheduler{clock};
    bool plugged = true;
    std::vector<Bytes> sent; // every request the session handed over, sent or not
    ConfigSession session{1.0, [this](std::span<const std::uint8_t> bytes) {
                              sent.emplace_back(bytes.begin(), bytes.end());
                              if (!plugged) {
                                  return false;
                              }
                              device.receive(bytes);
                              return true;
                          }};
    FakeVeltoInstrument device;

    double now() const { return clock.now(); }

    /// Lets `seconds` pass without ticks: replies and frames arrive, nothing times out.
    void run(double seconds) { scheduler.advance(seconds); }

    /// Connects and lets the handshake's replies arrive.
    void connect() {
        session.connect(now());
        run(0.5);
    }

    /// The application's 30 Hz tick for `seconds`: time-outs, then the stream at `rate` and,
    /// when `pollStatus`, the status poll.
    void tickFor(double seconds, std::optional<int> rate = std::nullopt, bool pollStatus = false) {
        const long ticks = std::lround(seconds * 30.0);
        for (long i = 0; i < ticks; ++i) {
            scheduler.advance(1.0 / 30.0);
            session.tick(now());
            session.maintainTelemetry(rate, now());
            if (pollStatus) {
                session.maintainStatus(now());
            }
        }
    }

    /// The requests handed over since index `from`, such as "getConfig 1" or "action 4".
    std::vector<std::string> sentSince(std::size_t from = 0) const {
        std::vector<std::string> out;
        for (std::size_t i = from; i < sent.size(); ++i) {
            out.push_back(describe(sent[i]));
        }
        return out;
    }

    std::vector<std::string> logTexts() const {
        std::vector<std::string> out;
        for (const ConfigSession::LogEntry& e : session.log()) {
            out.push_back(e.text);
        }
        return out;
    }

    const ConfigSession::LogEntry& lastLog() const { return session.log().back(); }

    /// A request's type name and its payload bytes: "setConfig 14 0 3" is one write of mode 3.
    static std::string describe(const Bytes& request) {
        static const char* const names[] = {
            "?",      "hello",          "getConfig",     "setConfig",
            "action", "telemetryStart", "telemetryStop", "getStatus"};
        std::string text = request.size() > 5 && request[5] <= 7 ? names[request[5]] : "?";
        // The hello's payload is the protocol version: not worth repeating in every listing.
        const std::size_t first = request.size() > 5 && request[5] == 1 ? request.size() : 7;
        for (std::size_t i = first; i + 1 < request.size(); ++i) {
            text += " " + formatInteger(request[i]);
        }
        return text;
    }
};

} // namespace veltoria::test

namespace veltoria {

// Readable failure messages for the session's phase and log entries.
inline void PrintTo(const ConfigSession::Phase& phase, std::ostream* out) {
    static const char* const names[] = {"disconnected", "handshaking", "ready", "failed"};
    *out << names[static_cast<int>(phase.kind)];
    if (!phase.text.empty()) {
        *out << "(\"" << phase.text << "\")";
    }
}

inline void PrintTo(const ConfigSession::LogEntry& entry, std::ostream* out) {
    *out << entry.time << " \"" << entry.text << "\"" << (entry.isError ? " (error)" : "");
}

} // namespace veltoria
