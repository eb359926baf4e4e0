// The operations of ConfigSession that the rest of the application calls to get something done
// on the instrument, and the capability queries the views use to grey out what it lacks.

#include "kit/link/config_session.h"
#include "kit/link/velto_protocol.h"

#include <algorithm>

namespace veltoria {

// --- Capabilities ---

std::set<int> ConfigSession::supportedPages() const {
    return hello_ ? hello_->pages() : std::set<int>{0};
}

bool ConfigSession::supportsConfigPages() const {
    return hello_ && hello_->supportsConfigPages();
}

bool ConfigSession::supportsStrikes() const {
    return hello_ && hello_->supportsStrikes();
}

bool ConfigSession::supportsStatus() const {
    return hello_ && hello_->supportsStatus();
}

bool ConfigSession::supportsTelemetry() const {
    return hello_ && hello_->supportsTelemetry();
}

bool ConfigSession::hasMotionSensor() const {
    return !hello_ || hello_->hasMotionSensor();
}

bool ConfigSession::unsupported(VeltoParam param) const {
    return hello_ && !hello_->pages().contains(page(param));
}

// --- Settings ---

std::vector<ParamValue> ConfigSession::sendable(std::vector<ParamValue> changes) const {
    // Firmware without strikes does not know the major and minor scales or the tilt-plus-strike
    // mode; those values stay unapplied rather than being refused by the instrument.
    if (supportsStrikes()) {
        return changes;
    }
    std::erase_if(changes,
                  [](const ParamValue& pv) { return requiresStrikes(pv.first, pv.second); });
    return changes;
}

std::vector<ParamValue> ConfigSession::unappliedChanges(const DeviceConfig& draft) const {
    if (!acknowledged_) {
        return {};
    }
    return sendable(draft.changes(*acknowledged_, supportedPages()));
}

bool ConfigSession::apply(const DeviceConfig& draft, double now) {
    if (!isReady() || !acknowledged_) {
        return false;
    }
    const std::vector<ParamValue> changes = unappliedChanges(draft);
    if (changes.empty()) {
        return false;
    }
    // Waiting writes carry older values of the same draft; the new ones replace them. A write
    // already on its way cannot be taken back.
    std::erase_if(queue_, [](const Request& r) { return r.is<Request::SetConfig>(); });
    for (int p = 0; p < VeltoParams::pageCount; ++p) {
        std::map<VeltoParam, int> chunk;
        for (const auto& [param, value] : changes) {
            if (page(param) != p) {
                continue;
            }
            chunk.emplace(param, value);
            if (chunk.size() == static_cast<std::size_t>(VeltoProtocol::maxSetParams)) {
                enqueue(Request::setConfig(std::move(chunk)), now);
                chunk.clear();
            }
        }
        if (!chunk.empty()) {
            enqueue(Request::setConfig(std::move(chunk)), now);
        }
    }
    return true;
}

// --- Actions ---

bool ConfigSession::perform(VeltoAction action, double now) {
    if (!isReady() || !hello_) {
        return false;
    }
    const VeltoReply::Hello& h = *hello_;
    const bool offered = (!needsConfigPages(action) || h.supportsConfigPages()) &&
                         (!needsBoard(action) || h.canEnterBootloader()) &&
                         (!needsMicrophone(action) || h.hasMicrophone()) &&
                         (!needsBluetooth(action) || h.hasBLEMIDI());
    if (!offered) {
        return false;
    }
    enqueue(Request::action(action), now);
    return true;
}

bool ConfigSession::setDiscoverable(bool on, double now) {
    return perform(
        on ? VeltoAction::bluetoothDiscoverableOn : VeltoAction::bluetoothDiscoverableOff, now);
}

bool ConfigSession::setBluetoothMIDI(bool on, double now) {
    return perform(on ? VeltoAction::bluetoothMIDIOn : VeltoAction::bluetoothMIDIOff, now);
}

// --- Sensor stream ---

void ConfigSession::maintainTelemetry(std::optional<int> desiredRate, double now) {
    if (!isReady() || !supportsTelemetry() || telemetryError_) {
        return;
    }
    if (isWaiting([](const Request& r) { return r.isStream(); })) {
        return;
    }
    if (!desiredRate) {
        // A stop answered with the stream still running settles the request until half the
        // lease has passed, as a grant at another rate does: stopping again at once would only
        // be answered the same way, on every tick.
        const bool stopAnswered =
            !telemetryAsked_ && telemetryAckAt_ && now - *telemetryAckAt_ < telemetryLease_ * 0.5;
        if (telemetryRate_ && *telemetryRate_ != 0 && !stopAnswered) {
            enqueue(Request::telemetryStop(), now);
        }
        return;
    }
    // Renew once half the lease has passed, so the grant never runs out while wanted. A grant at
    // another rate than asked also settles the request until then: asking again at once would
    // only be answered the same way, on every tick.
    const bool granted = telemetryRate_ == *desiredRate || telemetryAsked_ == *desiredRate;
    const bool fresh = granted && telemetryAckAt_ && now - *telemetryAckAt_ < telemetryLease_ * 0.5;
    if (!fresh) {
        enqueue(Request::telemetryStart(*desiredRate), now);
    }
}

void ConfigSession::retryTelemetry() {
    telemetryError_.reset();
}

// --- Status ---

void ConfigSession::maintainStatus(double now) {
    if (!isReady() || !supportsStatus()) {
        return;
    }
    if (isWaiting([](const Request& r) { return r.is<Request::GetStatus>(); })) {
        return;
    }
    if (!statusAt_ || now - *statusAt_ >= statusInterval) {
        enqueue(Request::getStatus(), now);
    }
}

} // namespace veltoria
