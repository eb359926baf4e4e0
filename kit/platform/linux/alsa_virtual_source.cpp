/*
 * Creates virtual MIDI sources, each an output-only sequencer client with one readable,
 * subscribable port, and sends channel-voice UMP words to their subscribers as sequencer events.
 * Each source registers its client id in a shared AlsaClientSet from construction until
 * destruction, so the backend can leave it out of endpoint lists. alsaChannelEvent converts one
 * 32-bit word into the matching note, controller, program, pressure or bend event, and send stamps
 * it with the source port for direct delivery to all subscribers.
 */
#include "kit/platform/linux/alsa_virtual_source.h"

#include "kit/platform/linux/alsa_endpoint_list.h"
#include "kit/platform/linux/alsa_failure.h"

#include <algorithm>

namespace veltoria {
namespace {

/// A read-only sequencer port on a client of its own, sending to its subscribers.
class AlsaVirtualSource final : public MidiVirtualSource {
public:
    // The client id is read from the handle and registered before the object is used.
    AlsaVirtualSource(snd_seq_t* seq, int port, std::shared_ptr<AlsaClientSet> own)
        : seq_(seq), client_(snd_seq_client_id(seq)), port_(port), own_(std::move(own)) {
        own_->add(client_);
    }
    // The handle is closed before the id leaves the set.
    ~AlsaVirtualSource() override {
        snd_seq_close(seq_); // removes the port and its subscriptions
        own_->remove(client_);
    }
    AlsaVirtualSource(const AlsaVirtualSource&) = delete;
    AlsaVirtualSource& operator=(const AlsaVirtualSource&) = delete;

    // This uses the same packing as the backend's endpoint lists, so the id matches what they
    // would report for this port.
    std::int32_t uniqueID() const override { return alsaUniqueID({client_, port_}); }

    bool send(std::uint32_t word) override {
        std::optional<snd_seq_event_t> event = alsaChannelEvent(word);
        if (!event) {
            return false;
        }
        snd_seq_ev_set_source(&*event, port_);
        // Subscriber delivery sends the event to everyone subscribed to the port rather than to
        // one address.
        snd_seq_ev_set_subs(&*event);
        snd_seq_ev_set_direct(&*event);
        // A fixed-size event goes to the kernel in one write() from the caller's own copy, so
        // concurrent sends from several threads need no lock. The handle does not block: a full
        // pool refuses the event instead of stalling the receive thread.
        return snd_seq_event_output_direct(seq_, &*event) >= 0;
    }

private:
    snd_seq_t* seq_;
    int client_;
    int port_;
    std::shared_ptr<AlsaClientSet> own_;
};

// Turns an ALSA call and status into a generic Failure carrying the explained text.
Failure failure(const char* call, int status) {
    return Failure{explainAlsaFailure(MidiFailure{call, status}).description()};
}

} // namespace

// Locked because the set is shared between the backend and its virtual sources.
void AlsaClientSet::add(int client) {
    std::lock_guard lock(mutex_);
    clients_.push_back(client);
}

void AlsaClientSet::remove(int client) {
    std::lock_guard lock(mutex_);
    const auto found = std::find(clients_.begin(), clients_.end(), client);
    if (found != clients_.end()) {
        clients_.erase(found);
    }
}

// Returns a copy, so the caller can use it without the lock.
std::vector<int> AlsaClientSet::list() const {
    std::lock_guard lock(mutex_);
    return clients_;
}

// The status byte is in bits 16–23, and the data bytes are in bits 8–14 and 0–6. For example,
// 0x20903C64 gives status 0x90 on channel 0, first 60 and second 100, which is a note-on.
std::optional<snd_seq_event_t> alsaChannelEvent(std::uint32_t word) {
    if (!isChannelVoiceWord(word)) {
        return std::nullopt;
    }
    const unsigned status = (word >> 16) & 0xFF;
    const int channel = static_cast<int>(status & 0x0F);
    const int first = static_cast<int>((word >> 8) & 0x7F);
    const int second = static_cast<int>(word & 0x7F);
    snd_seq_event_t event;
    snd_seq_ev_clear(&event);
    switch (status & 0xF0) {
    case 0x80:
        snd_seq_ev_set_noteoff(&event, channel, first, second);
        break;
    case 0x90:
        snd_seq_ev_set_noteon(&event, channel, first, second);
        break;
    case 0xA0:
        snd_seq_ev_set_keypress(&event, channel, first, second);
        break;
    case 0xB0:
        snd_seq_ev_set_controller(&event, channel, first, second);
        break;
    case 0xC0:
        snd_seq_ev_set_pgmchange(&event, channel, first);
        break;
    case 0xD0:
        snd_seq_ev_set_chanpress(&event, channel, first);
        break;
    default: // 0xE0: the 14-bit bend, least significant 7 bits first, centred on 0
        // For example, first 0x00 and second 0x40 give (64 << 7) | 0 − 8192 = 0.
        snd_seq_ev_set_pitchbend(&event, channel, ((second << 7) | first) - 8192);
        break;
    }
    return event;
}

Result<std::unique_ptr<MidiVirtualSource>>
createAlsaVirtualSource(const std::string& sequencer, const std::string& name,
                        std::shared_ptr<AlsaClientSet> own) {
    snd_seq_t* seq = nullptr;
    // Output only and non-blocking, matching the send path.
    if (int err = snd_seq_open(&seq, sequencer.c_str(), SND_SEQ_OPEN_OUTPUT, SND_SEQ_NONBLOCK);
        err < 0) {
        return failure("snd_seq_open", err);
    }
    if (int err = snd_seq_set_client_name(seq, (name + " Client").c_str()); err < 0) {
        // No object owns the handle yet, so each failure path closes it here.
        snd_seq_close(seq);
        return failure("snd_seq_set_client_name", err);
    }
    const int port = snd_seq_create_simple_port(
        seq, name.c_str(), SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ,
        SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_SOFTWARE |
            SND_SEQ_PORT_TYPE_APPLICATION);
    if (port < 0) {
        snd_seq_close(seq);
        return failure("snd_seq_create_simple_port", port);
    }
    return std::unique_ptr<MidiVirtualSource>(
        std::make_unique<AlsaVirtualSource>(seq, port, std::move(own)));
}

} // namespace veltoria
