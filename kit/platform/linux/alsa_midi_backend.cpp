/*
 * Runs one ALSA sequencer client with a monitor input, a config input and a config output port,
 * plus a reader thread that delivers received MIDI as UMP words. AlsaMidiBackend::open makes a
 * Client and calls Client::open, which creates the ports and subscribes the monitor port to
 * System:Announce, then start, which launches the reader; the client is kept only once both
 * succeed. The reader polls the sequencer descriptors and a wake fd, and reads events in bounded
 * batches under the mutex. It turns announcements into a setup-changed callback and turns events
 * from each input's chosen source into UMP words, then calls the handlers after releasing the
 * lock. connect, ports and sendSysEx run on caller threads and share the sequencer handle with the
 * reader through that mutex.
 */
#include "kit/platform/linux/alsa_midi_backend.h"

#include "kit/platform/linux/alsa_failure.h"
#include "kit/platform/linux/input_poll.h"
#include "kit/platform/midi_bytes_to_ump.h"
#include "kit/platform/worker_thread.h"

#include <alsa/asoundlib.h>

#include <array>
#include <cerrno>
#include <mutex>
#include <poll.h>
#include <system_error>

namespace veltoria {
namespace {

// Events read in one go before they are delivered; more wait for the next round.
constexpr int maxEventsPerRead = 256;

// Client and port start, exit and change events arrive through System:Announce; any one of them
// marks the batch as a setup change.
bool isAnnouncement(const snd_seq_event_t& event) {
    switch (event.type) {
    case SND_SEQ_EVENT_CLIENT_START:
    case SND_SEQ_EVENT_CLIENT_EXIT:
    case SND_SEQ_EVENT_CLIENT_CHANGE:
    case SND_SEQ_EVENT_PORT_START:
    case SND_SEQ_EVENT_PORT_EXIT:
    case SND_SEQ_EVENT_PORT_CHANGE:
        return true;
    default:
        return false;
    }
}

// This indexes inputPorts_, connected_ and encoders_: monitor is 0 and config is 1, matching the
// order in which open creates the ports.
std::size_t index(MidiInputPort port) {
    return port == MidiInputPort::monitor ? 0 : 1;
}

// These deleters let unique_ptr free the ALSA info objects on every return path.
struct ClientInfoDeleter {
    void operator()(snd_seq_client_info_t* info) const { snd_seq_client_info_free(info); }
};
struct PortInfoDeleter {
    void operator()(snd_seq_port_info_t* info) const { snd_seq_port_info_free(info); }
};
struct SubscribeDeleter {
    void operator()(snd_seq_port_subscribe_t* subscription) const {
        snd_seq_port_subscribe_free(subscription);
    }
};

} // namespace

/// One open sequencer client with its ports and its reader thread.
class AlsaMidiBackend::Client {
public:
    Client(const Clock& clock, Handlers handlers) : clock_(clock), handlers_(std::move(handlers)) {}
    ~Client();

    std::optional<MidiFailure> open(const std::string& sequencer, const std::string& name);
    std::optional<MidiFailure> start();
    void stop();

    std::vector<AlsaPortRecord> ports();
    int clientID() const { return clientID_; }
    bool connect(MidiInputPort port, std::optional<std::int32_t> source);
    bool sendSysEx(AlsaAddress destination, std::span<const std::uint8_t> bytes);

private:
    // Whether the source connected to input `i` is still subscribed to it; with the mutex held.
    bool subscribed(std::size_t i);
    // One decoded message, with the input it came in on and the clock reading taken when it was
    // read.
    struct Received {
        MidiInputPort port;
        double hostTime;
        std::vector<std::uint32_t> words;
    };
    struct Batch {
        std::vector<Received> received;
        bool setupChanged = false;
        bool more = false; // events wait in the library's buffer, where poll() does not see them
    };

    std::optional<MidiFailure> createPort(const std::string& name, unsigned capability, int& id);
    void run();
    void readerFailed(const MidiFailure& failure);
    Batch read();
    void take(const snd_seq_event_t& event, Batch& batch);
    std::optional<MidiInputPort> inputPort(const snd_seq_event_t& event) const;

    const Clock& clock_;
    const Handlers handlers_;
    std::mutex mutex_; // guards the sequencer handle and the connected sources
    snd_seq_t* seq_ = nullptr;
    snd_midi_event_t* decoder_ = nullptr;
    int clientID_ = -1;
    // Monitor and config port numbers, filled in by open; -1 until then.
    std::array<int, 2> inputPorts_{-1, -1};
    int outputPort_ = -1;
    // The source each input listens to, empty when none; read by the reader thread in inputPort
    // and changed by connect, both under the mutex.
    std::array<std::optional<AlsaAddress>, 2> connected_;
    std::array<MidiBytesToUmp, 2> encoders_; // reader thread only
    // Created in start; the reader's wake callback signals it, which makes the blocking poll in
    // run return.
    std::optional<WakeFd> wake_;
    bool failureReported_ = false; // reader thread only
    WorkerThread reader_;
};

// The reader is stopped first so its thread no longer uses the decoder or the handle when they are
// freed.
AlsaMidiBackend::Client::~Client() {
    stop();
    if (decoder_ != nullptr) {
        snd_midi_event_free(decoder_);
    }
    if (seq_ != nullptr) {
        snd_seq_close(seq_); // also removes our ports and subscriptions
    }
}

// Returns the first step that fails. After snd_seq_open succeeds, seq_ stays set on any later
// failure, so the destructor still closes the handle.
std::optional<MidiFailure> AlsaMidiBackend::Client::open(const std::string& sequencer,
                                                         const std::string& name) {
    if (int err = snd_seq_open(&seq_, sequencer.c_str(), SND_SEQ_OPEN_DUPLEX, SND_SEQ_NONBLOCK);
        err < 0) {
        // Keeps the destructor from closing a handle that was never opened.
        seq_ = nullptr;
        return MidiFailure{"snd_seq_open", err};
    }
    // The id is needed later to leave our own client out of endpoint lists and to name our side of
    // a subscription.
    clientID_ = snd_seq_client_id(seq_);
    if (int err = snd_seq_set_client_name(seq_, name.c_str()); err < 0) {
        return MidiFailure{"snd_seq_set_client_name", err};
    }
    constexpr unsigned input = SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE;
    if (auto failure = createPort(name + " Monitor", input, inputPorts_[0])) {
        return failure;
    }
    if (auto failure = createPort(name + " Config In", input, inputPorts_[1])) {
        return failure;
    }
    // Requests go out directly to one destination, so the output port offers no subscription.
    if (auto failure = createPort(name + " Config Out", SND_SEQ_PORT_CAP_READ, outputPort_)) {
        return failure;
    }
    // The monitor input hears System:Announce. take() checks for announcements before it filters
    // by source, so setup changes get through even when no source is connected.
    if (int err = snd_seq_connect_from(seq_, inputPorts_[0], SND_SEQ_CLIENT_SYSTEM,
                                       SND_SEQ_PORT_SYSTEM_ANNOUNCE);
        err < 0) {
        return MidiFailure{"snd_seq_connect_from", err};
    }
    // The decoder, with a 256-byte buffer, turns non-SysEx sequencer events back into raw MIDI
    // bytes in take().
    if (int err = snd_midi_event_new(256, &decoder_); err < 0) {
        decoder_ = nullptr;
        return MidiFailure{"snd_midi_event_new", err};
    }
    // Every decoded message carries its own status byte, so the byte stream stays plain.
    snd_midi_event_no_status(decoder_, 1);
    return std::nullopt;
}

std::optional<MidiFailure> AlsaMidiBackend::Client::createPort(const std::string& name,
                                                               unsigned capability, int& id) {
    // The call returns the new port number or a negative error; id receives either one, and a
    // negative one becomes the failure's status.
    id = snd_seq_create_simple_port(seq_, name.c_str(), capability,
                                    SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_APPLICATION);
    if (id < 0) {
        return MidiFailure{"snd_seq_create_simple_port", id};
    }
    return std::nullopt;
}

std::optional<MidiFailure> AlsaMidiBackend::Client::start() {
    // The wake fd must exist before the thread starts, because run() adds it to its poll set.
    wake_ = WakeFd::create();
    if (!wake_) {
        // Negated so the status has the same sign as the ALSA errors reported elsewhere.
        return MidiFailure{"eventfd", -errno};
    }
    // body is the reader loop; escaped reports an exception thrown out of it as a receive-thread
    // failure with status 0.
    const std::error_code error =
        reader_.start("veltoria.midi", {.body = [this] { run(); },
                                        .wake = [this] { wake_->signal(); },
                                        .escaped =
                                            [this](const std::string& what) {
                                                readerFailed({"receive thread", 0, what});
                                            }});
    if (error) {
        return MidiFailure{"pthread_create", -error.value()};
    }
    return std::nullopt;
}

void AlsaMidiBackend::Client::stop() {
    reader_.stop();
}

// Nothing will be received any more while sends may still work: the client has to know, or the
// user would only see replies time out. Once, and not while the reader is being stopped.
void AlsaMidiBackend::Client::readerFailed(const MidiFailure& failure) {
    // failureReported_ is touched only on the reader thread, so no lock is needed.
    if (!failureReported_ && !reader_.stopping() && handlers_.inputStopped) {
        failureReported_ = true;
        handlers_.inputStopped(failure);
    }
}

// The sequencer descriptors are fetched once under the lock, and the wake fd is appended last.
// After that, each round waits for input, reads one batch and delivers it.
void AlsaMidiBackend::Client::run() {
    std::vector<pollfd> fds;
    {
        std::lock_guard lock(mutex_);
        const int count = snd_seq_poll_descriptors_count(seq_, POLLIN);
        // A negative count is treated as none, and the second resize keeps only the descriptors
        // actually filled.
        fds.resize(count > 0 ? static_cast<std::size_t>(count) : 0);
        const int filled =
            snd_seq_poll_descriptors(seq_, fds.data(), static_cast<unsigned>(fds.size()), POLLIN);
        fds.resize(filled > 0 ? static_cast<std::size_t>(filled) : 0);
    }
    fds.push_back(pollfd{wake_->fd(), POLLIN, 0});
    bool more = false;
    while (!reader_.stopping()) {
        // Timeout 0 when events are already buffered in the library, which would not make the fd
        // readable; waiting forever would stall them.
        const InputPoll polled = pollInput(fds, more ? 0 : -1);
        if (polled.kind == InputPoll::Kind::failed) {
            readerFailed(explainAlsaFailure(*polled.failure));
            return;
        }
        if (reader_.stopping() || polled.kind == InputPoll::Kind::wake) {
            return;
        }
        // read() has released the mutex by the time it returns, so handlers may call connect or
        // sendSysEx without deadlock.
        const Batch batch = read();
        more = batch.more;
        for (const Received& received : batch.received) {
            if (handlers_.receive) {
                handlers_.receive(received.port, received.hostTime, received.words);
            }
        }
        if (batch.setupChanged && handlers_.setupChanged) {
            handlers_.setupChanged();
        }
    }
}

// At most maxEventsPerRead events per call, so a flood cannot hold the mutex for long. An -ENOSPC
// result also uses up one of those rounds.
AlsaMidiBackend::Client::Batch AlsaMidiBackend::Client::read() {
    Batch batch;
    std::lock_guard lock(mutex_);
    for (int n = 0; n < maxEventsPerRead; ++n) {
        snd_seq_event_t* event = nullptr;
        const int result = snd_seq_event_input(seq_, &event);
        if (result == -ENOSPC) {
            continue; // the kernel dropped events on overrun; what follows is still good
        }
        if (result < 0 || event == nullptr) {
            break; // -EAGAIN: nothing more for now
        }
        take(*event, batch);
    }
    // A fetch argument of 0 asks only about events already in the library's buffer.
    batch.more = snd_seq_event_input_pending(seq_, 0) > 0;
    return batch;
}

// Announcements come first, then the source filter, then decoding.
void AlsaMidiBackend::Client::take(const snd_seq_event_t& event, Batch& batch) {
    if (isAnnouncement(event)) {
        batch.setupChanged = true;
        return;
    }
    const std::optional<MidiInputPort> port = inputPort(event);
    if (!port) {
        return;
    }
    std::array<std::uint8_t, 32> buffer{};
    std::span<const std::uint8_t> bytes;
    if (event.type == SND_SEQ_EVENT_SYSEX) {
        // Long messages come in several such events; the encoder joins them.
        if (!snd_seq_ev_is_variable(&event) || event.data.ext.ptr == nullptr) {
            return;
        }
        bytes = {static_cast<const std::uint8_t*>(event.data.ext.ptr), event.data.ext.len};
    } else {
        const long length = snd_midi_event_decode(decoder_, buffer.data(),
                                                  static_cast<long>(buffer.size()), &event);
        if (length <= 0) {
            return; // not a MIDI message
        }
        bytes = std::span<const std::uint8_t>(buffer).first(static_cast<std::size_t>(length));
    }
    // The timestamp is the clock reading at read time, not a sequencer timestamp.
    Received received{*port, clock_.now(), {}};
    // Each input keeps its own encoder, so a SysEx split over several events is joined per port.
    // No words means the encoder is still waiting for bytes, and nothing is delivered.
    encoders_[index(*port)].feed(bytes, received.words);
    if (!received.words.empty()) {
        batch.received.push_back(std::move(received));
    }
}

std::optional<MidiInputPort>
AlsaMidiBackend::Client::inputPort(const snd_seq_event_t& event) const {
    for (const MidiInputPort port : {MidiInputPort::monitor, MidiInputPort::config}) {
        const std::size_t i = index(port);
        // Only the chosen source is heard, even when others write to the port.
        if (event.dest.port == inputPorts_[i] && connected_[i] &&
            connected_[i]->client == event.source.client &&
            connected_[i]->port == event.source.port) {
            return port;
        }
    }
    return std::nullopt;
}

// Lists every port of every client, ours and System included; alsaEndpointRecords does the
// filtering. An allocation failure gives an empty list.
std::vector<AlsaPortRecord> AlsaMidiBackend::Client::ports() {
    std::vector<AlsaPortRecord> records;
    snd_seq_client_info_t* rawClient = nullptr;
    snd_seq_port_info_t* rawPort = nullptr;
    if (snd_seq_client_info_malloc(&rawClient) < 0) {
        return records;
    }
    std::unique_ptr<snd_seq_client_info_t, ClientInfoDeleter> clientInfo(rawClient);
    if (snd_seq_port_info_malloc(&rawPort) < 0) {
        return records;
    }
    std::unique_ptr<snd_seq_port_info_t, PortInfoDeleter> portInfo(rawPort);

    std::lock_guard lock(mutex_);
    // Starting at -1 makes the first query return the lowest client.
    snd_seq_client_info_set_client(rawClient, -1);
    while (snd_seq_query_next_client(seq_, rawClient) >= 0) {
        AlsaPortRecord client;
        client.client = snd_seq_client_info_get_client(rawClient);
        const char* clientName = snd_seq_client_info_get_name(rawClient);
        client.clientName = clientName != nullptr ? clientName : "";
        client.userClient = snd_seq_client_info_get_type(rawClient) == SND_SEQ_USER_CLIENT;
        client.pid = snd_seq_client_info_get_pid(rawClient);
        snd_seq_port_info_set_client(rawPort, client.client);
        snd_seq_port_info_set_port(rawPort, -1);
        while (snd_seq_query_next_port(seq_, rawPort) >= 0) {
            // Each port record starts as a copy of its client's fields.
            AlsaPortRecord record = client;
            record.port = snd_seq_port_info_get_port(rawPort);
            const char* portName = snd_seq_port_info_get_name(rawPort);
            record.portName = portName != nullptr ? portName : "";
            record.capability = snd_seq_port_info_get_capability(rawPort);
            records.push_back(std::move(record));
        }
    }
    return records;
}

// Returns true when the input ends up listening to `source`, or to nothing for none. If the new
// subscription fails, the old one is already gone, so the input is left with nothing and false is
// returned.
bool AlsaMidiBackend::Client::connect(MidiInputPort port, std::optional<std::int32_t> source) {
    const std::size_t i = index(port);
    std::lock_guard lock(mutex_);
    // The kernel closes a port's device when its last subscriber leaves, which can lose a message
    // under way: a source that is still subscribed stays as it is.
    if (source && connected_[i] && connected_[i] == alsaAddress(*source) && subscribed(i)) {
        return true;
    }
    if (connected_[i]) {
        // The source may have gone already, which disconnected it as well.
        snd_seq_disconnect_from(seq_, inputPorts_[i], connected_[i]->client, connected_[i]->port);
        connected_[i].reset();
    }
    if (!source) {
        return true;
    }
    const std::optional<AlsaAddress> address = alsaAddress(*source);
    if (!address ||
        snd_seq_connect_from(seq_, inputPorts_[i], address->client, address->port) < 0) {
        return false;
    }
    connected_[i] = address;
    return true;
}

// Needs the mutex held and connected_[i] set. It asks the kernel for the sender-to-our-input
// subscription, and a status of 0 means it exists. An allocation failure counts as not subscribed,
// which leads connect to reconnect.
bool AlsaMidiBackend::Client::subscribed(std::size_t i) {
    snd_seq_port_subscribe_t* raw = nullptr;
    if (snd_seq_port_subscribe_malloc(&raw) < 0) {
        return false;
    }
    const std::unique_ptr<snd_seq_port_subscribe_t, SubscribeDeleter> subscription(raw);
    const snd_seq_addr_t sender{static_cast<unsigned char>(connected_[i]->client),
                                static_cast<unsigned char>(connected_[i]->port)};
    const snd_seq_addr_t dest{static_cast<unsigned char>(clientID_),
                              static_cast<unsigned char>(inputPorts_[i])};
    snd_seq_port_subscribe_set_sender(raw, &sender);
    snd_seq_port_subscribe_set_dest(raw, &dest);
    return snd_seq_get_port_subscription(seq_, raw) == 0;
}

bool AlsaMidiBackend::Client::sendSysEx(AlsaAddress destination,
                                        std::span<const std::uint8_t> bytes) {
    // The event points at its data; a copy keeps the caller's bytes untouched.
    std::vector<std::uint8_t> data(bytes.begin(), bytes.end());
    snd_seq_event_t event;
    snd_seq_ev_clear(&event);
    event.type = SND_SEQ_EVENT_SYSEX;
    // The variable-length flag makes ext.len and ext.ptr describe the payload.
    event.flags = static_cast<unsigned char>((event.flags & ~SND_SEQ_EVENT_LENGTH_MASK) |
                                             SND_SEQ_EVENT_LENGTH_VARIABLE);
    event.data.ext.len = static_cast<unsigned>(data.size());
    event.data.ext.ptr = data.data();
    // A direct event skips the queue; together with an explicit destination, no subscription is
    // needed.
    snd_seq_ev_set_direct(&event);
    // The lock covers the write on the handle shared with the reader.
    std::lock_guard lock(mutex_);
    snd_seq_ev_set_source(&event, outputPort_);
    snd_seq_ev_set_dest(&event, destination.client, destination.port);
    return snd_seq_event_output_direct(seq_, &event) >= 0;
}

AlsaMidiBackend::AlsaMidiBackend(const Clock& clock, AlsaMidiOptions options)
    : clock_(clock), options_(std::move(options)) {
}

AlsaMidiBackend::~AlsaMidiBackend() {
    close();
}

// On failure the local Client is destroyed, which closes whatever it opened, and client_ stays
// empty. Every failure passes through explainAlsaFailure.
std::optional<MidiFailure> AlsaMidiBackend::open(const std::string& name, Handlers handlers) {
    close();
    auto client = std::make_unique<Client>(clock_, std::move(handlers));
    if (auto failure = client->open(options_.sequencer, name)) {
        return explainAlsaFailure(std::move(*failure));
    }
    if (auto failure = client->start()) {
        return explainAlsaFailure(std::move(*failure));
    }
    client_ = std::move(client);
    return std::nullopt;
}

void AlsaMidiBackend::close() {
    client_.reset();
}

// Leaves out this process's pid, the virtual sources' clients and our own client; a closed backend
// lists nothing.
std::vector<MidiEndpointRecord> AlsaMidiBackend::endpoints(MidiEndpointKind kind) {
    if (!client_) {
        return {};
    }
    const std::vector<AlsaPortRecord> ports = client_->ports();
    // Each virtual source adds its client id to this shared set and removes it when it is
    // destroyed.
    AlsaOwnClients own{static_cast<int>(::getpid()), virtualSources_->list()};
    own.clients.push_back(client_->clientID());
    return alsaEndpointRecords(ports, kind, own, options_.processName);
}

std::vector<MidiEndpointRecord> AlsaMidiBackend::sources() {
    return endpoints(MidiEndpointKind::source);
}

std::vector<MidiEndpointRecord> AlsaMidiBackend::destinations() {
    return endpoints(MidiEndpointKind::destination);
}

bool AlsaMidiBackend::connect(MidiInputPort port, std::optional<std::int32_t> source) {
    if (!client_) {
        return !source; // nothing is connected, so "none" already holds
    }
    return client_->connect(port, source);
}

bool AlsaMidiBackend::sendSysEx(std::int32_t destination, std::span<const std::uint8_t> bytes) {
    const std::optional<AlsaAddress> address = alsaAddress(destination);
    // An empty payload, an id outside the packing range or a closed backend gives false without
    // sending anything.
    return client_ && address && !bytes.empty() && client_->sendSysEx(*address, bytes);
}

Result<std::unique_ptr<MidiVirtualSource>>
AlsaMidiBackend::createVirtualSource(const std::string& name) {
    // The shared set goes to the new source, and the shared_ptr keeps the set alive for as long as
    // any source holds it.
    return createAlsaVirtualSource(options_.sequencer, name, virtualSources_);
}

} // namespace veltoria
