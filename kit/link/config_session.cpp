/*
 * Drives the one request/reply conversation with the instrument's settings port. Requests wait in
 * a queue bounded at maxQueue, and sendNext and transmit put at most one on the wire at a time
 * under a fresh id. receive decodes a reply, matches it to the pending id, checks with canAnswer
 * that its kind fits, hands it to one of the handle functions and then sends the next request.
 * tick gives up on a request that has waited timeout_ seconds. While handshaking, a failed send, a
 * time-out, an error reply or a promised page that never arrives ends the session in the failed
 * phase through fail, which also empties the queue.
 */
#include "kit/link/config_session.h"

#include "kit/base/format.h"
#include "kit/link/velto_codec.h"
#include "kit/link/velto_protocol.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <type_traits>
#include <utility>

namespace veltoria {
namespace {

// Lets std::visit take one lambda per alternative; the deduction guide builds the type from the
// lambdas passed in.
template <class... Fs> struct Overloaded : Fs... { using Fs::operator()...; };
template <class... Fs> Overloaded(Fs...) -> Overloaded<Fs...>;

// Maps each request kind to its VeltoCodec builder under the given id; an empty result makes
// transmit treat the request as not sent.
std::optional<VeltoCodec::Bytes> encode(const ConfigSession::Request& request, int id) {
    using R = ConfigSession::Request;
    return std::visit(
        Overloaded{
            [&](const R::Hello&) -> std::optional<VeltoCodec::Bytes> {
                return VeltoCodec::hello(id);
            },
            [&](const R::GetConfig&) -> std::optional<VeltoCodec::Bytes> {
                return VeltoCodec::getConfig(id);
            },
            [&](const R::GetConfigPage& r) -> std::optional<VeltoCodec::Bytes> {
                return VeltoCodec::getConfig(id, r.page);
            },
            [&](const R::SetConfig& r) {
                // The map is ordered by parameter number, which is the order the wire wants.
                const std::vector<ParamValue> pairs(r.values.begin(), r.values.end());
                return VeltoCodec::setConfig(id, pairs);
            },
            [&](const R::Action& r) -> std::optional<VeltoCodec::Bytes> {
                return VeltoCodec::action(id, r.action);
            },
            [&](const R::TelemetryStart& r) { return VeltoCodec::telemetryStart(id, r.rate); },
            [&](const R::TelemetryStop&) -> std::optional<VeltoCodec::Bytes> {
                return VeltoCodec::telemetryStop(id);
            },
            [&](const R::GetStatus&) -> std::optional<VeltoCodec::Bytes> {
                return VeltoCodec::getStatus(id);
            },
        },
        request.kind);
}

// Whether a reply of this kind can answer the request. Replies are matched by id alone, so an
// instrument answering with the wrong kind would otherwise complete a handshake without a hello
// or put the handshake's reads in front again and again.
bool canAnswer(const VeltoReply::Payload& reply, const ConfigSession::Request& request) {
    using R = ConfigSession::Request;
    // Non-null only for an Action request; it lets acknowledgements, restoreDefaults' Config reply
    // and an action's Status reply be checked against the action asked for.
    const auto* action = std::get_if<R::Action>(&request.kind);
    return std::visit(
        Overloaded{
            [&](const VeltoReply::Hello&) { return request.is<R::Hello>(); },
            [&](const VeltoReply::Config&) {
                return request.is<R::GetConfig>() || request.is<R::GetConfigPage>() ||
                       request.is<R::SetConfig>() ||
                       (action && action->action == VeltoAction::restoreDefaults);
            },
            [&](const VeltoReply::ActionAck& a) { return action && action->action == a.action; },
            [&](const VeltoReply::TelemetryAck&) { return request.isStream(); },
            // An action may answer with the status it leaves the instrument in.
            [&](const VeltoReply::Status&) { return request.is<R::GetStatus>() || action; },
            [](const VeltoReply::Error&) { return true; },
        },
        reply);
}

// What a reply is, as the log names it: "a handshake reply", "settings page 1".
std::string describe(const VeltoReply::Payload& reply) {
    return std::visit(
        Overloaded{
            [](const VeltoReply::Hello&) -> std::string { return "a handshake reply"; },
            [](const VeltoReply::Config& c) { return cformat("settings page %d", c.page); },
            [](const VeltoReply::ActionAck& a) {
                return "an acknowledgement of " + std::string(title(a.action));
            },
            [](const VeltoReply::TelemetryAck&) -> std::string {
                return "a sensor stream acknowledgement";
            },
            [](const VeltoReply::Status&) -> std::string {
                return "the battery and Bluetooth status";
            },
            [](const VeltoReply::Error&) -> std::string { return "an error"; },
        },
        reply);
}

// "page 2", "pages 0 and 2", "pages 0, 1 and 2".
std::string pageList(const std::vector<int>& pages) {
    std::string text = pages.size() == 1 ? "page " : "pages ";
    for (std::size_t i = 0; i < pages.size(); ++i) {
        if (i > 0) {
            // Example: {0, 1, 2} gives "pages 0, 1 and 2"; only the last separator is " and ".
            text += i + 1 == pages.size() ? " and " : ", ";
        }
        text += formatInteger(pages[i]);
    }
    return text;
}

} // namespace

// An action request takes the action's own title, so the log names the action rather than the
// request kind.
std::string ConfigSession::Request::title() const {
    return std::visit(
        Overloaded{
            [](const Hello&) -> std::string { return "handshake"; },
            [](const GetConfig&) -> std::string { return "read settings"; },
            [](const GetConfigPage& r) { return cformat("read settings page %d", r.page); },
            [](const SetConfig&) -> std::string { return "apply settings"; },
            [](const Action& r) { return std::string(veltoria::title(r.action)); },
            [](const TelemetryStart& r) { return cformat("sensor stream %d Hz", r.rate); },
            [](const TelemetryStop&) -> std::string { return "stop sensor stream"; },
            [](const GetStatus&) -> std::string { return "read battery and Bluetooth status"; },
        },
        kind);
}

// `timeout` is in seconds; `send` may be empty, in which case transmit logs every request as not
// sent.
ConfigSession::ConfigSession(double timeout, SendFunction send)
    : timeout_(timeout), send_(std::move(send)) {
}

// --- Request machinery ---

std::uint8_t ConfigSession::takeID() {
    const std::uint8_t id = nextID_;
    // Ids run 1 to 127 and wrap to 1: 0 is never used and every id fits the 7-bit byte.
    nextID_ = nextID_ >= 127 ? 1 : static_cast<std::uint8_t>(nextID_ + 1);
    return id;
}

void ConfigSession::enqueue(Request request, double now) {
    // With maxQueue (8) requests already waiting, the oldest waiting one is dropped without a log
    // line so the newest gets in.
    if (queue_.size() >= maxQueue) {
        queue_.pop_front();
    }
    queue_.push_back(std::move(request));
    // Goes out at once only when nothing is pending; otherwise it waits until receive or tick
    // calls sendNext.
    sendNext(now);
}

void ConfigSession::sendNext(double now) {
    // Keeps at most one request in flight: the next goes out only after the pending one is
    // answered, times out or fails to send.
    if (pending_ || queue_.empty()) {
        return;
    }
    Request next = std::move(queue_.front());
    queue_.pop_front();
    transmit(next, now);
}

void ConfigSession::transmit(const Request& request, double now) {
    // The id is used up even when the send then fails.
    const std::uint8_t id = takeID();
    const std::optional<VeltoCodec::Bytes> bytes = encode(request, id);
    // Only a request that actually went out becomes pending; sentAt starts the clock tick checks
    // against timeout_.
    if (bytes && send_ && send_(*bytes)) {
        pending_ = Pending{id, request, now};
        return;
    }
    const std::string text = request.title() + ": could not send";
    note(text, true, now);
    // A request that cannot go out counts as a failed one, like a time-out: without this an
    // unplugged instrument would be asked again on every tick and flood the log.
    if (request.is<Request::GetStatus>()) {
        statusAt_ = now;
    } else if (request.isStream()) {
        telemetryError_ = text;
    }
    // A failed send during the handshake ends the session at once, since no reply could ever
    // complete it.
    if (phase_.kind == Phase::Kind::handshaking) {
        fail("could not send to the selected destination", now);
    }
}

void ConfigSession::note(std::string text, bool isError, double now) {
    log_.push_back(LogEntry{now, std::move(text), isError});
    // Keeps the log to maxLog (100) lines by dropping the oldest.
    while (log_.size() > maxLog) {
        log_.pop_front();
    }
}

void ConfigSession::fail(std::string text, double now) {
    // With queue and pending cleared nothing more goes out until a new request is enqueued or
    // connect is called; the text becomes both the phase's reason and an error line.
    phase_ = Phase::failed(text);
    queue_.clear();
    pending_.reset();
    note(std::move(text), true, now);
}

void ConfigSession::putAtFront(const std::vector<Request>& requests) {
    // Example: a queue [A, B] with requests [r1, r2] becomes [r1, r2, A, B].
    queue_.insert(queue_.begin(), requests.begin(), requests.end());
    // The limit holds here too: the oldest of the requests that were already waiting give way.
    const auto inserted = static_cast<std::ptrdiff_t>(requests.size());
    // Erasing at `inserted` removes the oldest request that was already waiting: with 3 inserted
    // ahead of 7 waiting (10 in all) the first two of the 7 go. The second condition leaves the
    // inserted requests alone even if they by themselves exceed the limit.
    while (queue_.size() > maxQueue && queue_.size() > requests.size()) {
        queue_.erase(queue_.begin() + inserted);
    }
}

void ConfigSession::failIfHandshakeStalled(double now) {
    // Runs only while handshaking, after a hello, and once nothing is pending or queued: while
    // reads are still out a missing page may yet arrive.
    if (phase_.kind != Phase::Kind::handshaking || !hello_ || isBusy()) {
        return;
    }
    // Nothing is left to wait for, yet a page the hello promised is missing: the reads were
    // answered with other pages. Without this the session would stay handshaking for good.
    std::vector<int> missing;
    // Example: a hello promising {0, 1, 2} with pages 0 and 2 received fails with "handshake:
    // settings page 1 never arrived".
    for (int p : supportedPages()) {
        if (!receivedPages_.contains(p)) {
            missing.push_back(p);
        }
    }
    if (!missing.empty()) {
        fail("handshake: settings " + pageList(missing) + " never arrived", now);
    }
}

// Looks at the pending request first, then at each queued one; the plain function pointer takes
// only captureless predicates.
bool ConfigSession::isWaiting(bool (*matches)(const Request&)) const {
    if (pending_ && matches(pending_->request)) {
        return true;
    }
    for (const Request& r : queue_) {
        if (matches(r)) {
            return true;
        }
    }
    return false;
}

// --- Conversation ---

void ConfigSession::connect(double now) {
    // Clears everything tied to the last conversation but keeps lastBootID_, so the next hello can
    // tell whether the instrument restarted; the log, refusedWrites_ and telemetryLease_ stay too.
    pending_.reset();
    queue_.clear();
    acknowledged_.reset();
    receivedPages_.clear();
    generation_.reset();
    hello_.reset();
    telemetryRate_.reset();
    telemetryAsked_.reset();
    telemetryAckAt_.reset();
    telemetryError_.reset();
    status_.reset();
    statusAt_.reset();
    deviceRestarted_ = false;
    phase_ = Phase::handshaking();
    note("handshake: HELLO sent", false, now);
    // transmit moves the phase straight to failed if the hello cannot be sent.
    transmit(Request::hello(), now);
}

void ConfigSession::disconnect(double now) {
    // Clears the stream and status state of the live link but keeps hello_, acknowledged_,
    // receivedPages_, generation_ and telemetryError_.
    pending_.reset();
    queue_.clear();
    telemetryRate_.reset();
    telemetryAsked_.reset();
    telemetryAckAt_.reset();
    status_.reset();
    statusAt_.reset();
    phase_ = Phase::disconnected();
    note("disconnected", false, now);
}

void ConfigSession::refresh(double now) {
    // The plain read is queued first; only pages above 0 get a paged read after it, and each
    // enqueue sends at once when nothing is pending.
    enqueue(Request::getConfig(), now);
    for (int p : supportedPages()) {
        if (p > 0) {
            enqueue(Request::getConfigPage(p), now);
        }
    }
}

void ConfigSession::tick(double now) {
    // Example: with timeout_ 1.5 and sentAt 10.0, the first tick at 11.5 or later gives up.
    if (!pending_ || now - pending_->sentAt < timeout_) {
        return;
    }
    // The request is moved out and pending cleared first, so sendNext at the end can put the next
    // request out.
    const Request request = std::move(pending_->request);
    pending_.reset();
    std::string text = request.title() + ": no reply within " +
                       formatInteger(static_cast<long long>(timeout_ * 1000)) + " ms";
    if (phase_.kind == Phase::Kind::handshaking) {
        fail(text + " (is this the Velto configuration port, firmware 0.2.0 or newer?)", now);
        return;
    }
    note(text, true, now);
    if (request.isStream()) {
        telemetryError_ = std::move(text);
    } else if (request.is<Request::GetStatus>()) {
        statusAt_ = now;
    }
    sendNext(now);
}

// --- Replies ---

void ConfigSession::receive(std::span<const std::uint8_t> bytes, double now) {
    // Bytes that do not decode as a reply are dropped without a log line, so other traffic on the
    // port leaves no trace.
    const std::optional<VeltoReply> reply = VeltoCodec::decodeReply(bytes);
    if (!reply) {
        return;
    }
    // A reply under another id, such as a late answer to a request that already timed out, is only
    // logged; the pending request keeps waiting.
    if (!pending_ || reply->requestID != pending_->id) {
        note(cformat("ignored stale or unsolicited reply (id %d)", reply->requestID), false, now);
        return;
    }
    // A matching id with a kind that cannot answer the request fails the session in any phase, not
    // only while handshaking.
    if (!canAnswer(reply->payload, pending_->request)) {
        fail(pending_->request.title() + ": the instrument answered with " +
                 describe(reply->payload),
             now);
        return;
    }
    // Pending is cleared before the handlers run, so putAtFront in a handler queues reads that
    // sendNext below sends first.
    const Request answered = std::move(pending_->request);
    const double sentAt = pending_->sentAt;
    pending_.reset();
    // Round trip rounded to whole milliseconds: sent at 3.2 and answered at 3.2456 gives 46 ms.
    const long long ms = std::llround((now - sentAt) * 1000.0);

    bool carryOn = true;
    std::visit(
        Overloaded{
            [&](const VeltoReply::Hello& h) {
                handleHello(h, ms, now);
                // Only the hello and error handlers can fail the session; after such a failure
                // nothing further is sent or checked.
                carryOn = phase_.kind != Phase::Kind::failed;
            },
            [&](const VeltoReply::Config& c) { handleConfig(c, answered, ms, now); },
            [&](const VeltoReply::ActionAck& a) {
                note(cformat("%s: acknowledged, %lld ms", title(a.action), ms), false, now);
            },
            [&](const VeltoReply::TelemetryAck& t) { handleTelemetryAck(t, answered, ms, now); },
            [&](const VeltoReply::Error& e) {
                handleError(e, answered, now);
                carryOn = phase_.kind != Phase::Kind::failed;
            },
            [&](const VeltoReply::Status& s) { handleStatus(s.status, answered, now); },
        },
        reply->payload);
    if (carryOn) {
        sendNext(now);
        // Runs after sendNext, so a read just sent still counts as busy and holds the stall check
        // back.
        failIfHandshakeStalled(now);
    }
}

void ConfigSession::handleHello(const VeltoReply::Hello& h, long long ms, double now) {
    // A protocol mismatch fails before anything from the hello is kept, so hello_ stays empty.
    if (h.protocolVersion != VeltoProtocol::version) {
        fail(cformat("device speaks protocol v%d, app speaks v%d", h.protocolVersion,
                     VeltoProtocol::version),
             now);
        return;
    }
    // lastBootID_ survives connect, so a boot id different from the previous hello's means the
    // instrument restarted since then.
    if (lastBootID_ && *lastBootID_ != h.bootID) {
        deviceRestarted_ = true;
    }
    lastBootID_ = h.bootID;
    hello_ = h;
    note(cformat("handshake: firmware %s%s, protocol v%d, %lld ms", h.firmwareString(),
                 h.isPCMSynthBuild() ? " (pcm-synth)" : "", VeltoProtocol::version, ms),
         false, now);
    // Read every page the firmware promises before anything that was already waiting.
    const std::set<int> pages = h.pages();
    // Example: pages {0, 1, 2} give [read settings, page 1, page 2], placed ahead of whatever was
    // queued during the handshake; the plain read stands for the first page, so the loop starts at
    // the second.
    std::vector<Request> reads = {Request::getConfig()};
    for (auto p = std::next(pages.begin()); p != pages.end(); ++p) {
        reads.push_back(Request::getConfigPage(*p));
    }
    putAtFront(reads);
}

void ConfigSession::handleConfig(const VeltoReply::Config& c, const Request& answered, long long ms,
                                 double now) {
    // Only the parameters of the page that arrived are overwritten; values read earlier from other
    // pages stay.
    DeviceConfig merged = acknowledged_.value_or(DeviceConfig());
    for (VeltoParam param : VeltoParams::params(c.page)) {
        merged.set(param, c.configuration[param]);
    }
    acknowledged_ = merged;
    receivedPages_.insert(c.page);
    // The generation is taken from whichever page arrived last.
    generation_ = c.generation;

    const std::set<int> pages = supportedPages();
    // The handshake becomes ready only once every promised page has arrived; std::includes works
    // because both sets are ordered.
    if (phase_.kind == Phase::Kind::handshaking &&
        std::includes(receivedPages_.begin(), receivedPages_.end(), pages.begin(), pages.end())) {
        phase_ = Phase::ready();
    }
    const auto* action = std::get_if<Request::Action>(&answered.kind);
    if (action && action->action == VeltoAction::restoreDefaults) {
        // The instrument answers a restore with its first page only; read back the rest.
        std::vector<Request> reads;
        for (auto p = std::next(pages.begin()); p != pages.end(); ++p) {
            reads.push_back(Request::getConfigPage(*p));
        }
        putAtFront(reads);
    }
    note(cformat("%s: acknowledged, generation %d, %lld ms", answered.title(), c.generation, ms),
         false, now);
}

void ConfigSession::handleTelemetryAck(const VeltoReply::TelemetryAck& ack, const Request& answered,
                                       long long ms, double now) {
    // Logs only when the granted rate changes, so renewals at the same rate stay quiet; a rate of
    // 0 means the stream is off.
    if (telemetryRate_ != ack.rateHz) {
        if (ack.rateHz != 0) {
            note(cformat("sensor stream on at %d Hz (lease %d s), %lld ms", ack.rateHz,
                         ack.leaseSeconds, ms),
                 false, now);
        } else {
            note("sensor stream stopped", false, now);
        }
    }
    const auto* start = std::get_if<Request::TelemetryStart>(&answered.kind);
    // Only a start carries an asked rate; a stop leaves telemetryAsked_ empty.
    const std::optional<int> asked = start ? std::optional<int>(start->rate) : std::nullopt;
    // An instrument may grant less than asked; say so once, not on every renewal.
    if (asked && ack.rateHz != 0 && ack.rateHz != *asked &&
        (telemetryAsked_ != asked || telemetryRate_ != ack.rateHz)) {
        note(cformat("sensor stream: asked for %d Hz, granted %d Hz", *asked, ack.rateHz), false,
             now);
    }
    telemetryAsked_ = asked;
    telemetryRate_ = ack.rateHz;
    // A lease of 0 or less from the instrument counts as 1 second.
    telemetryLease_ = std::max(ack.leaseSeconds, 1);
    telemetryAckAt_ = now;
}

void ConfigSession::handleError(const VeltoReply::Error& e, const Request& answered, double now) {
    // An unknown code still gives a line, with "unknown" and the raw number; when the code's
    // detail names a parameter, its key is added, or the raw detail if it is no known parameter.
    const std::optional<VeltoErrorCode> code = VeltoErrorCodes::fromRaw(e.code);
    std::string text = cformat("%s: device error %d (%s)", answered.title(), e.code,
                               code ? summary(*code) : std::string_view("unknown"));
    if (code && detailIsParam(*code)) {
        const std::optional<VeltoParam> param = VeltoParams::fromRaw(e.detail);
        text += ", parameter " + (param ? std::string(key(*param)) : formatInteger(e.detail));
    }
    // The error is also recorded where the feature looks for it: a stream request sets
    // telemetryError_, a status request stamps statusAt_ as if answered, and a refused write
    // counts toward refusedWrites_.
    if (answered.isStream()) {
        telemetryError_ = text;
    } else if (answered.is<Request::GetStatus>()) {
        statusAt_ = now;
    } else if (answered.is<Request::SetConfig>()) {
        ++refusedWrites_;
    }
    // During the handshake any error reply ends the session.
    if (phase_.kind == Phase::Kind::handshaking) {
        fail(std::move(text), now);
        return;
    }
    note(std::move(text), true, now);
}

void ConfigSession::handleStatus(const DeviceStatus& s, const Request& answered, double now) {
    // The regular poll only writes a line when the battery or the Bluetooth state moved.
    const bool routinePoll = status_ && answered.is<Request::GetStatus>() &&
                             status_->battery == s.battery && status_->offReason == s.offReason;
    if (!routinePoll) {
        note(answered.title() + ": battery " + s.batteryText() + ", " + s.discoverableText() +
                 ", " + s.bluetoothMIDIText(),
             false, now);
    }
    // A status that answers an action stamps statusAt_ too, so any fresh status restarts the poll
    // interval.
    status_ = s;
    statusAt_ = now;
}

} // namespace veltoria
