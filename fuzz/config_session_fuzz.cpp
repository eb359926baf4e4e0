// The configuration session driven by a fuzzed run of the central model's calls, the passing of
// time and the instrument's replies: fitting answers to the pending request, replies of any kind
// with the pending or another id, and raw bytes.
//
// After every step the session must keep its promises: the queue and the log stay bounded, a
// ready session has a hello and every page it promises, a handshake always has a request on its
// way (or it would wait forever), acknowledged values are ones the parameters accept, everything
// sent is a well-formed request carrying the pending id, and neither the stream nor the status
// is asked for again before the lease or the poll interval allows, unless it is asked for
// something else (another rate, a stop), the stream was retried or the session reconnected.

#include "fuzz/fuzz_check.h"
#include "fuzz/fuzz_input.h"
#include "fuzz/velto_reply_bytes.h"
#include "kit/link/config_session.h"
#include "kit/link/velto_codec.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>
#include <variant>
#include <vector>

namespace veltoria::fuzz {
namespace {

using MessageType = VeltoProtocol::MessageType;
using Request = ConfigSession::Request;

constexpr int maxOperations = 300;
constexpr double minimumLease = 1.0; // the session never holds a shorter one

/// When a kind of request was last sent and for what; asking again sooner than `interval` is
/// allowed only for something else (another rate, a stop) or after a reset (a reconnect, a
/// retry).
struct Pace {
    std::optional<double> lastSent;
    std::optional<int> lastFor;
    bool reset = true;

    void sent(double now, double interval, std::optional<int> what) {
        FUZZ_CHECK(reset || !lastSent || what != lastFor || now - *lastSent >= interval);
        lastSent = now;
        lastFor = what;
        reset = false;
    }
};

class SessionRun {
public:
    explicit SessionRun(FuzzInput& in) : in_(in) {}

    void go() {
        for (int op = 0; op < maxOperations && !in_.empty(); ++op) {
            sentThisStep_ = 0;
            step();
            checkInvariants();
        }
    }

private:
    bool send(std::span<const std::uint8_t> bytes) {
        checkRequest(bytes);
        const auto type = static_cast<MessageType>(bytes[5]);
        if (type == MessageType::telemetryStart || type == MessageType::telemetryStop) {
            const bool start = type == MessageType::telemetryStart && bytes.size() > 8;
            stream_.sent(now_, minimumLease * 0.5,
                         start ? std::optional<int>(bytes[7]) : std::nullopt); // the rate
        } else if (type == MessageType::getStatus) {
            status_.sent(now_, ConfigSession::statusInterval, std::nullopt);
        }
        if (sendWorks_) {
            ++sentThisStep_;
            lastID_ = bytes[6];
        }
        return sendWorks_;
    }

    static void checkRequest(std::span<const std::uint8_t> b) {
        FUZZ_CHECK(VeltoProtocol::isFrameLength(b.size()) && VeltoCodec::isVeltoSysEx(b));
        FUZZ_CHECK(b[4] == VeltoProtocol::version && b.back() == VeltoProtocol::sysExEnd);
        FUZZ_CHECK(b[5] >= 0x01 && b[5] <= 0x07); // a request type
        FUZZ_CHECK(b[6] >= 1 && b[6] <= 127);
        FUZZ_CHECK(
            std::all_of(b.begin() + 1, b.end() - 1, [](std::uint8_t v) { return v < 0x80; }));
    }

    void checkInvariants() const {
        const ConfigSession& s = session_;
        FUZZ_CHECK(s.queue().size() <= ConfigSession::maxQueue);
        FUZZ_CHECK(s.log().size() <= ConfigSession::maxLog);
        FUZZ_CHECK(sentThisStep_ <= 1);
        if (sentThisStep_ == 1) {
            FUZZ_CHECK(s.pending() && s.pending()->id == lastID_);
        }
        if (s.isReady()) {
            FUZZ_CHECK(s.hello() && s.acknowledged());
            const std::set<int> pages = s.supportedPages();
            FUZZ_CHECK(std::includes(s.receivedPages().begin(), s.receivedPages().end(),
                                     pages.begin(), pages.end()));
        }
        if (s.phase().kind == ConfigSession::Phase::Kind::handshaking) {
            FUZZ_CHECK(s.isBusy());
        }
        if (s.phase().kind == ConfigSession::Phase::Kind::failed) {
            FUZZ_CHECK(!s.phase().text.empty());
        }
        if (s.acknowledged()) {
            for (VeltoParam p : VeltoParams::allCases) {
                FUZZ_CHECK(accepts(p, (*s.acknowledged())[p]));
            }
        }
        FUZZ_CHECK(s.telemetryLease() >= minimumLease);
    }

    void step() {
        switch (in_.range(0, 15)) {
        case 0:
            session_.connect(now_);
            stream_.reset = status_.reset = true;
            break;
        case 1:
            session_.disconnect(now_);
            break;
        case 2:
            session_.refresh(now_);
            break;
        case 3:
            now_ += in_.range(0, 2500) / 1000.0;
            session_.tick(now_);
            break;
        case 4:
        case 5:
            answerPending();
            break;
        case 6:
            receive(encodeReply(readReply(in_, pendingOr(in_.range(0, 127)))));
            break;
        case 7:
            receive(in_.sized(70));
            break;
        case 8:
            session_.apply(readDraft(), now_);
            break;
        case 9: {
            const auto& actions = VeltoActions::allCases;
            const int last = static_cast<int>(actions.size()) - 1;
            session_.perform(actions[static_cast<std::size_t>(in_.range(0, last))], now_);
            break;
        }
        case 10:
            maintainTelemetry();
            break;
        case 11:
            session_.retryTelemetry();
            stream_.reset = true;
            break;
        case 12:
            session_.maintainStatus(now_);
            break;
        case 13:
            sendWorks_ = !sendWorks_;
            break;
        default:
            // The central model's tick: time-outs, the stream and the status poll.
            now_ += 1.0 / 30;
            session_.tick(now_);
            maintainTelemetry(wanted_);
            session_.maintainStatus(now_);
        }
    }

    std::uint8_t pendingOr(int other) const {
        return session_.pending() ? session_.pending()->id : static_cast<std::uint8_t>(other);
    }

    void receive(const std::vector<std::uint8_t>& bytes) { session_.receive(bytes, now_); }

    void maintainTelemetry() {
        // Mostly rates the session may ask for, sometimes ones the encoder must refuse.
        std::optional<int> rate;
        switch (in_.range(0, 3)) {
        case 0:
            break;
        case 1:
            rate = in_.range(-2, 130);
            break;
        default:
            rate = 10 * in_.range(1, 10);
        }
        maintainTelemetry(rate);
    }

    void maintainTelemetry(std::optional<int> rate) {
        wanted_ = rate;
        session_.maintainTelemetry(rate, now_);
    }

    DeviceConfig readDraft() {
        DeviceConfig draft = session_.acknowledged().value_or(DeviceConfig());
        for (int n = in_.range(0, 20); n > 0; --n) {
            const VeltoParam p = VeltoParams::allCases[static_cast<std::size_t>(in_.range(0, 40))];
            draft.set(p, in_.range(range(p).low - 2, range(p).high + 2));
        }
        return draft;
    }

    /// The reply a working instrument gives to the pending request, its values fuzzed.
    void answerPending() {
        if (!session_.pending()) {
            return;
        }
        const ConfigSession::Pending& pending = *session_.pending();
        const Request& request = pending.request;
        VeltoReply reply = readReply(in_, pending.id);
        const auto page = [&](int number) {
            VeltoReply::Config c;
            c.generation = in_.range(0, 0x3FFF);
            c.page = number;
            for (VeltoParam p : VeltoParams::params(number)) {
                c.configuration.set(p, in_.range(range(p).low, range(p).high));
            }
            return c;
        };
        if (request.is<Request::Hello>()) {
            auto h = std::get_if<VeltoReply::Hello>(&reply.payload);
            reply.payload =
                h ? *h : VeltoReply::Hello{VeltoProtocol::version, {0, 5, 0}, 0x22, 0x3F};
        } else if (request.is<Request::GetConfig>()) {
            reply.payload = page(0);
        } else if (const auto* read = std::get_if<Request::GetConfigPage>(&request.kind)) {
            reply.payload = page(read->page);
        } else if (const auto* write = std::get_if<Request::SetConfig>(&request.kind)) {
            VeltoReply::Config c = page(VeltoParams::pageCount - 1);
            c.page = veltoria::page(write->values.begin()->first);
            c.configuration = session_.acknowledged().value_or(DeviceConfig());
            for (const auto& [p, value] : write->values) {
                c.configuration.set(p, value);
            }
            reply.payload = c;
        } else if (const auto* action = std::get_if<Request::Action>(&request.kind)) {
            reply.payload = action->action == VeltoAction::restoreDefaults
                                ? VeltoReply::Payload(page(0))
                                : VeltoReply::Payload(VeltoReply::ActionAck{action->action});
        } else if (const auto* start = std::get_if<Request::TelemetryStart>(&request.kind)) {
            reply.payload = VeltoReply::TelemetryAck{start->rate, in_.range(0, 10), 54, 1};
        } else if (request.is<Request::TelemetryStop>()) {
            reply.payload = VeltoReply::TelemetryAck{0, 0, 54, 1};
        } else if (!std::holds_alternative<VeltoReply::Status>(reply.payload)) {
            reply.payload = VeltoReply::Status{};
        }
        now_ += in_.range(0, 1200) / 1000.0;
        receive(encodeReply(reply));
    }

    FuzzInput& in_;
    double now_ = 1000;
    bool sendWorks_ = true;
    int sentThisStep_ = 0;
    std::uint8_t lastID_ = 0;
    std::optional<int> wanted_;
    Pace stream_;
    Pace status_;
    ConfigSession session_{VeltoProtocol::replyTimeout,
                           [this](std::span<const std::uint8_t> bytes) { return send(bytes); }};
};

} // namespace
} // namespace veltoria::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    veltoria::fuzz::FuzzInput in(data, size);
    veltoria::fuzz::SessionRun(in).go();
    return 0;
}
