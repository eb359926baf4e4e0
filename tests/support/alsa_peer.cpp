/*
 * Wraps one ALSA sequencer client, opened duplex and non-blocking, with a MIDI event decoder. If
 * either step fails, the constructor leaves seq_ null, and each public method that reaches the
 * sequencer checks it first. Port, subscription and send calls each hold mutex_ around the
 * sequencer call. next alternates take, which reads one waiting event without blocking, with a
 * poll on the sequencer's descriptor until the deadline.
 */
#include "tests/support/alsa_peer.h"

#include <alsa/asoundlib.h>

#include <cstdlib>
#include <filesystem>
#include <poll.h>

namespace veltoria::test {

std::optional<std::string> sequencerMissing() {
    if (std::filesystem::exists("/dev/snd/seq")) {
        return std::nullopt;
    }
    return "needs /dev/snd/seq, which this machine lacks";
}

bool sequencerRequired() {
    return std::getenv("VELTORIA_SEQUENCER_REQUIRED") != nullptr;
}

std::string skipMessage(const std::string& reason) {
    return reason + "; runs in the test alsa_vm (scripts/alsa-vm)";
}

AlsaPeer::AlsaPeer(const std::string& name) {
    // Non-blocking mode makes snd_seq_event_input return at once when nothing waits, which take
    // relies on; next does the waiting with poll.
    if (snd_seq_open(&seq_, "default", SND_SEQ_OPEN_DUPLEX, SND_SEQ_NONBLOCK) < 0) {
        seq_ = nullptr;
        return;
    }
    snd_seq_set_client_name(seq_, name.c_str());
    if (snd_midi_event_new(256, &decoder_) < 0) {
        decoder_ = nullptr;
        // Without a decoder, take could not turn events into bytes, so the client is closed again
        // and opened() reports false.
        snd_seq_close(seq_);
        seq_ = nullptr;
        return;
    }
    snd_midi_event_no_status(decoder_, 1); // every message with its own status byte
}

AlsaPeer::~AlsaPeer() {
    if (decoder_ != nullptr) {
        snd_midi_event_free(decoder_);
    }
    if (seq_ != nullptr) {
        snd_seq_close(seq_);
    }
}

int AlsaPeer::createPort(const std::string& name, unsigned capability) {
    std::lock_guard lock(mutex_);
    if (seq_ == nullptr) {
        return -ENODEV;
    }
    return snd_seq_create_simple_port(seq_, name.c_str(), capability,
                                      SND_SEQ_PORT_TYPE_MIDI_GENERIC |
                                          SND_SEQ_PORT_TYPE_APPLICATION);
}

bool AlsaPeer::deletePort(int port) {
    std::lock_guard lock(mutex_);
    return seq_ != nullptr && snd_seq_delete_simple_port(seq_, port) >= 0;
}

bool AlsaPeer::sendSysEx(int port, std::span<const std::uint8_t> bytes) {
    // The event only points at its data; the local vector gives a writable buffer that lives until
    // the direct output has returned.
    Bytes data(bytes.begin(), bytes.end());
    snd_seq_event_t event;
    snd_seq_ev_clear(&event);
    snd_seq_ev_set_sysex(&event, static_cast<unsigned>(data.size()), data.data());
    snd_seq_ev_set_source(&event, port);
    snd_seq_ev_set_subs(&event);
    snd_seq_ev_set_direct(&event);
    std::lock_guard lock(mutex_);
    return seq_ != nullptr && snd_seq_event_output_direct(seq_, &event) >= 0;
}

bool AlsaPeer::subscribe(int port, AlsaAddress source) {
    std::lock_guard lock(mutex_);
    return seq_ != nullptr && snd_seq_connect_from(seq_, port, source.client, source.port) >= 0;
}

std::optional<AlsaPeer::Event> AlsaPeer::take() {
    std::lock_guard lock(mutex_);
    snd_seq_event_t* event = nullptr;
    if (snd_seq_event_input(seq_, &event) < 0 || event == nullptr) {
        return std::nullopt;
    }
    // The destination port is kept so that a peer with several ports can tell where each event
    // arrived.
    Event taken{event->dest.port, {event->source.client, event->source.port}, event->type, {}};
    if (event->type == SND_SEQ_EVENT_SYSEX) {
        if (event->data.ext.ptr != nullptr) {
            const auto* data = static_cast<const std::uint8_t*>(event->data.ext.ptr);
            taken.bytes.assign(data, data + event->data.ext.len);
        }
        return taken;
    }
    std::uint8_t buffer[16];
    // At most 16 bytes are decoded; a length of zero or below, as for an event with no MIDI
    // message, leaves bytes empty.
    const long length = snd_midi_event_decode(decoder_, buffer, sizeof buffer, event);
    if (length > 0) {
        taken.bytes.assign(buffer, buffer + length);
    }
    return taken;
}

std::optional<AlsaPeer::Event> AlsaPeer::next(std::chrono::milliseconds timeout) {
    if (seq_ == nullptr) {
        return std::nullopt;
    }
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        if (std::optional<Event> event = take()) {
            return event;
        }
        // The remaining time is recomputed each round, so wake-ups that bring no event never
        // stretch the total wait past timeout; duration_cast truncates, so less than a millisecond
        // left counts as expired.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            return std::nullopt;
        }
        pollfd fd{};
        {
            std::lock_guard lock(mutex_);
            if (snd_seq_poll_descriptors(seq_, &fd, 1, POLLIN) != 1) {
                return std::nullopt;
            }
        }
        // An interrupted poll, like a ready one, loops back to try take again.
        if (::poll(&fd, 1, static_cast<int>(left.count())) < 0 && errno != EINTR) {
            return std::nullopt;
        }
    }
}

} // namespace veltoria::test
