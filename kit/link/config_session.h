#pragma once

#include "kit/link/device_config.h"
#include "kit/link/device_status.h"
#include "kit/link/velto_action.h"
#include "kit/link/velto_param.h"
#include "kit/link/velto_reply.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace veltoria {

/// Holds the one request/reply conversation with the instrument's settings port: the handshake,
/// one request in flight at a time with a bounded queue behind it, reply matching by id,
/// time-outs, the activity log, and the operations built on them (settings, actions, the
/// sensor-stream lease and the status poll).
///
/// The session keeps no timer and no thread: every call takes the current time in seconds from
/// its caller, and `tick` enforces the reply time-out. It is not thread-safe; the owner calls
/// every member on the main thread. `send` is called synchronously from within the calls.
class ConfigSession {
public:
    /// Hands the bytes of one request to the transport; returns whether they went out.
    using SendFunction = std::function<bool(std::span<const std::uint8_t>)>;

    /// Where the session stands; `failed` carries the reason shown to the user.
    struct Phase {
        enum class Kind { disconnected, handshaking, ready, failed };

        Kind kind = Kind::disconnected;
        std::string text; // the failure text; empty in every other case

        static Phase disconnected() { return {Kind::disconnected, {}}; }
        static Phase handshaking() { return {Kind::handshaking, {}}; }
        static Phase ready() { return {Kind::ready, {}}; }
        static Phase failed(std::string text) { return {Kind::failed, std::move(text)}; }

        bool operator==(const Phase&) const = default;
    };

    /// One thing the session asks of the instrument.
    struct Request {
        struct Hello {
            bool operator==(const Hello&) const = default;
        };
        struct GetConfig {
            bool operator==(const GetConfig&) const = default;
        };
        struct GetConfigPage {
            int page = 0;
            bool operator==(const GetConfigPage&) const = default;
        };
        struct SetConfig {
            std::map<VeltoParam, int> values; // ordered by parameter number, as it is sent
            bool operator==(const SetConfig&) const = default;
        };
        struct Action {
            VeltoAction action = VeltoAction::panic;
            bool operator==(const Action&) const = default;
        };
        struct TelemetryStart {
            int rate = 0;
            bool operator==(const TelemetryStart&) const = default;
        };
        struct TelemetryStop {
            bool operator==(const TelemetryStop&) const = default;
        };
        struct GetStatus {
            bool operator==(const GetStatus&) const = default;
        };

        using Kind = std::variant<Hello, GetConfig, GetConfigPage, SetConfig, Action,
                                  TelemetryStart, TelemetryStop, GetStatus>;
        Kind kind;

        static Request hello() { return {Hello{}}; }
        static Request getConfig() { return {GetConfig{}}; }
        static Request getConfigPage(int page) { return {GetConfigPage{page}}; }
        static Request setConfig(std::map<VeltoParam, int> values) {
            return {SetConfig{std::move(values)}};
        }
        static Request action(VeltoAction a) { return {Action{a}}; }
        static Request telemetryStart(int rate) { return {TelemetryStart{rate}}; }
        static Request telemetryStop() { return {TelemetryStop{}}; }
        static Request getStatus() { return {GetStatus{}}; }

        template <class T> bool is() const { return std::holds_alternative<T>(kind); }
        bool isStream() const { return is<TelemetryStart>() || is<TelemetryStop>(); }

        /// What the log and the views call it, such as "read settings page 1".
        std::string title() const;

        bool operator==(const Request&) const = default;
    };

    /// The request waiting for its reply.
    struct Pending {
        std::uint8_t id = 0;
        Request request;
        double sentAt = 0;
        bool operator==(const Pending&) const = default;
    };

    /// One line of the activity log.
    struct LogEntry {
        double time = 0;
        std::string text;
        bool isError = false;
        bool operator==(const LogEntry&) const = default;
    };

    static constexpr double statusInterval = 2.0;
    static constexpr std::size_t maxQueue = 8;
    static constexpr std::size_t maxLog = 100;

    /// A disconnected session that gives up on a request after `timeout` seconds.
    ConfigSession(double timeout, SendFunction send);

    // --- Conversation (all: main thread only) ---

    /// Forgets the last conversation's state and sends a hello; the phase becomes handshaking,
    /// or failed when the hello cannot be sent.
    void connect(double now);
    /// Drops what is pending and queued; keeps what the instrument last reported.
    void disconnect(double now);
    /// Queues reads of every supported settings page, in any phase.
    void refresh(double now);
    /// Handles one System Exclusive message from the settings port; anything that is not a
    /// well-formed reply is ignored without a log entry. A reply of a kind that cannot answer
    /// the pending request, and a handshake that ends with a promised settings page missing,
    /// fail the session with a text naming what went wrong.
    void receive(std::span<const std::uint8_t> bytes, double now);
    /// Gives up on the pending request once it has waited `timeout` seconds.
    void tick(double now);

    // --- Settings, actions, stream lease and status (all: main thread only) ---

    /// The (parameter, value) pairs that would make the instrument play `draft`, in parameter
    /// order, limited to what its firmware understands; empty before any settings arrived.
    std::vector<ParamValue> unappliedChanges(const DeviceConfig& draft) const;
    /// Queues writes for `unappliedChanges(draft)`, replacing writes still waiting in the
    /// queue; false (nothing queued) unless ready, with settings known and something to write.
    bool apply(const DeviceConfig& draft, double now);
    /// Queues one device action; false (nothing queued or logged) unless ready and the
    /// instrument's firmware and hardware offer the action.
    bool perform(VeltoAction action, double now);
    bool setDiscoverable(bool on, double now);
    bool setBluetoothMIDI(bool on, double now);
    /// Starts, renews (after half the lease), changes or stops the sensor stream so that it
    /// runs at `desiredRate` Hz, or not at all. Does nothing while a stream request is on its
    /// way or after a stream request failed, until `retryTelemetry` or a new connection.
    void maintainTelemetry(std::optional<int> desiredRate, double now);
    /// Allows stream requests again after a failure.
    void retryTelemetry();
    /// Queues a status request when the last status is `statusInterval` old.
    void maintainStatus(double now);

    // --- Capabilities of the connected firmware (without a hello: the most basic one) ---

    std::set<int> supportedPages() const;
    bool supportsConfigPages() const;
    bool supportsStrikes() const;
    bool supportsStatus() const;
    bool supportsTelemetry() const;
    bool hasMotionSensor() const;
    /// Whether the connected firmware lacks the parameter's settings page.
    bool unsupported(VeltoParam param) const;

    // --- State ---

    const Phase& phase() const { return phase_; }
    bool isReady() const { return phase_.kind == Phase::Kind::ready; }
    bool isBusy() const { return pending_.has_value() || !queue_.empty(); }
    const std::optional<VeltoReply::Hello>& hello() const { return hello_; }
    const std::optional<DeviceConfig>& acknowledged() const { return acknowledged_; }
    const std::set<int>& receivedPages() const { return receivedPages_; }
    std::optional<int> generation() const { return generation_; }
    const std::optional<Pending>& pending() const { return pending_; }
    const std::deque<Request>& queue() const { return queue_; }
    const std::deque<LogEntry>& log() const { return log_; }
    bool deviceRestarted() const { return deviceRestarted_; }
    std::optional<int> telemetryRate() const { return telemetryRate_; }
    double telemetryLease() const { return telemetryLease_; }
    std::optional<double> telemetryAckAt() const { return telemetryAckAt_; }
    const std::optional<std::string>& telemetryError() const { return telemetryError_; }
    const std::optional<DeviceStatus>& status() const { return status_; }
    std::optional<double> statusAt() const { return statusAt_; }
    /// How many writes of settings the instrument refused with an error reply, over the whole
    /// run: live apply holds back a draft once it sees this move.
    std::uint64_t refusedWrites() const { return refusedWrites_; }
    double timeout() const { return timeout_; }

private:
    void enqueue(Request request, double now);
    void sendNext(double now);
    void transmit(const Request& request, double now);
    std::uint8_t takeID();
    void note(std::string text, bool isError, double now);
    void fail(std::string text, double now);
    void putAtFront(const std::vector<Request>& requests);
    void failIfHandshakeStalled(double now);
    bool isWaiting(bool (*matches)(const Request&)) const;

    void handleHello(const VeltoReply::Hello& h, long long ms, double now);
    void handleConfig(const VeltoReply::Config& c, const Request& answered, long long ms,
                      double now);
    void handleTelemetryAck(const VeltoReply::TelemetryAck& ack, const Request& answered,
                            long long ms, double now);
    void handleError(const VeltoReply::Error& e, const Request& answered, double now);
    void handleStatus(const DeviceStatus& s, const Request& answered, double now);

    std::vector<ParamValue> sendable(std::vector<ParamValue> changes) const;

    double timeout_;
    SendFunction send_;
    std::uint8_t nextID_ = 1;
    std::optional<int> lastBootID_;

    Phase phase_;
    std::optional<VeltoReply::Hello> hello_;
    std::optional<DeviceConfig> acknowledged_;
    std::set<int> receivedPages_;
    std::optional<int> generation_;
    std::optional<Pending> pending_;
    std::deque<Request> queue_;
    std::deque<LogEntry> log_;
    bool deviceRestarted_ = false;
    std::optional<int> telemetryRate_;
    // The rate the acknowledged stream request asked for: an instrument may grant another one.
    std::optional<int> telemetryAsked_;
    double telemetryLease_ = 5.0;
    std::optional<double> telemetryAckAt_;
    std::optional<std::string> telemetryError_;
    std::optional<DeviceStatus> status_;
    std::optional<double> statusAt_;
    std::uint64_t refusedWrites_ = 0;
};

} // namespace veltoria
