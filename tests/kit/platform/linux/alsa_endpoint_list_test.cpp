/*
 * Tests how sequencer port records become MIDI endpoint records. alsaEndpointRecords keeps ports
 * whose capabilities suit a source or a destination, drops client 0 and this process's own
 * clients, and fills in the id, port and device names, a per-client port index and the owning
 * program's name from a lookup. Further tests pack a client and port into an id and back, and read
 * a process name by pid.
 */
#include "kit/platform/linux/alsa_endpoint_list.h"

#include <alsa/asoundlib.h>
#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <unistd.h>

namespace veltoria {
namespace {

// A destination needs a port that can be written and subscribed for writing, a source one that can
// be read and subscribed for reading. A read-only port without the subscribe bit, such as Synth
// Read Only, appears in neither list.
constexpr unsigned in = SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE;
constexpr unsigned out = SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ;
// Clients 128 and 129 carry this pid, but the tests list only 128 as their own, so 129 is left out
// by pid alone.
constexpr int ownPid = 4242;

// A sequencer as `aconnect -l` would show it, with two clients of our own process.
const AlsaPortRecord ports[] = {
    {0, "System", false, -1, 0, "Timer", in | out},
    {0, "System", false, -1, 1, "Announce", out},
    {14, "Midi Through", false, -1, 0, "Midi Through Port-0", in | out},
    {20, "Veltoria", false, -1, 0, "Veltoria MIDI 1", in | out},
    {20, "Veltoria", false, -1, 1, "Veltoria MIDI 2", in | out},
    {128, "Veltoria", true, ownPid, 0, "Veltoria Monitor", in},
    {128, "Veltoria", true, ownPid, 1, "Veltoria Config In", in},
    {128, "Veltoria", true, ownPid, 2, "Veltoria Config Out", SND_SEQ_PORT_CAP_READ},
    {129, "Veltoria Instrument", true, ownPid, 0, "Veltoria Instrument", out},
    {130, "Veltoria BLE", true, 777, 0, "Veltoria BLE MIDI", in | out},
    {131, "Synth", true, 900, 0, "Synth In", in},
    {131, "Synth", true, 900, 1, "Synth Read Only", SND_SEQ_PORT_CAP_READ},
    {131, "Synth", true, 900, 2, "Synth Out A", out},
    {131, "Synth", true, 900, 3, "", out | in},
    {200, "", true, 901, 3, "Far", out},
};

// portIndex counts kept ports within one client and list, not the sequencer port number: Synth Out
// A on port 2 gets 0, and the unnamed port 3 gets 1.
struct Expected {
    std::int32_t id;
    std::optional<std::string> name;
    std::optional<std::string> device;
    std::optional<std::string> owner;
    int portIndex;
};

// Also requires that no record has a display name and none is offline.
void expectRecords(const std::vector<MidiEndpointRecord>& records,
                   const std::vector<Expected>& expected) {
    ASSERT_EQ(records.size(), expected.size());
    for (std::size_t i = 0; i < records.size(); ++i) {
        SCOPED_TRACE(records[i].uniqueID);
        EXPECT_EQ(records[i].uniqueID, expected[i].id);
        EXPECT_EQ(records[i].name, expected[i].name);
        EXPECT_EQ(records[i].displayName, std::nullopt);
        EXPECT_EQ(records[i].deviceName, expected[i].device);
        EXPECT_EQ(records[i].driverOwner, expected[i].owner);
        EXPECT_EQ(records[i].portIndex, expected[i].portIndex);
        EXPECT_FALSE(records[i].offline);
    }
}

class AlsaEndpointList : public ::testing::Test {
protected:
    // Counts each lookup per pid so tests can check how often names are fetched. Pids 777 and 900
    // have names; any other pid has none.
    ProcessNameLookup lookup = [this](int pid) -> std::optional<std::string> {
        ++lookups[pid];
        const std::map<int, std::string> names = {{777, "bluetoothd"}, {900, "fluidsynth"}};
        const auto found = names.find(pid);
        return found != names.end() ? std::optional(found->second) : std::nullopt;
    };
    std::map<int, int> lookups;
};

TEST_F(AlsaEndpointList, SourcesLeaveOutOurOwnClientsAndTheSystemClient) {
    // Ids are client · 256 + port, e.g. 0x8200 for 130:0 and 51203 for 200:3. An empty port name
    // becomes no name and an empty client name no device name, and clients with pid -1 get no
    // owner.
    expectRecords(alsaEndpointRecords(ports, MidiEndpointKind::source, {ownPid, {128}}, lookup),
                  {{0x0E00, "Midi Through Port-0", "Midi Through", {}, 0},
                   {0x1400, "Veltoria MIDI 1", "Veltoria", {}, 0},
                   {0x1401, "Veltoria MIDI 2", "Veltoria", {}, 1},
                   {0x8200, "Veltoria BLE MIDI", "Veltoria BLE", "bluetoothd", 0},
                   {0x8302, "Synth Out A", "Synth", "fluidsynth", 0},
                   {0x8303, {}, "Synth", "fluidsynth", 1},
                   {51203, "Far", {}, {}, 0}});
    // One lookup per pid even though client 131 has two sources, and none for pid -1 or our own
    // pid.
    EXPECT_EQ(lookups, (std::map<int, int>{{777, 1}, {900, 1}, {901, 1}}));
}

// Timer is writable but belongs to client 0. The unnamed Synth port is index 1 here too, now
// counted after Synth In.
TEST_F(AlsaEndpointList, DestinationsCountOnlyWritableSubscribablePorts) {
    expectRecords(
        alsaEndpointRecords(ports, MidiEndpointKind::destination, {ownPid, {128}}, lookup),
        {{0x0E00, "Midi Through Port-0", "Midi Through", {}, 0},
         {0x1400, "Veltoria MIDI 1", "Veltoria", {}, 0},
         {0x1401, "Veltoria MIDI 2", "Veltoria", {}, 1},
         {0x8200, "Veltoria BLE MIDI", "Veltoria BLE", "bluetoothd", 0},
         {0x8300, "Synth In", "Synth", "fluidsynth", 0},
         {0x8303, {}, "Synth", "fluidsynth", 1}});
}

TEST_F(AlsaEndpointList, OurOwnClientsAreLeftOutEvenWhenTheirPidIsUnknown) {
    const AlsaPortRecord unknownPid[] = {
        {128, "Veltoria", true, -1, 0, "Veltoria Monitor", in},
        {129, "Other", true, -1, 0, "Other In", in},
        {130, "Veltoria Instrument Client", true, -1, 0, "Veltoria Instrument", out},
        {131, "Other Source", true, -1, 0, "Other Out", out},
    };
    // With every pid unknown, only the listed client ids mark our own. Clients 128 and 130 go,
    // while 129 (0x8100) and 131 (0x8300) stay whatever their names, and no lookup runs.
    const AlsaOwnClients own{ownPid, {128, 130}};
    const auto destinations =
        alsaEndpointRecords(unknownPid, MidiEndpointKind::destination, own, lookup);
    ASSERT_EQ(destinations.size(), 1u);
    EXPECT_EQ(destinations[0].uniqueID, 0x8100);
    EXPECT_EQ(destinations[0].driverOwner, std::nullopt);
    const auto sources = alsaEndpointRecords(unknownPid, MidiEndpointKind::source, own, lookup);
    ASSERT_EQ(sources.size(), 1u);
    EXPECT_EQ(sources[0].uniqueID, 0x8300);
    EXPECT_TRUE(lookups.empty());
}

TEST(AlsaUniqueID, PacksClientAndPortIntoAPositiveIdAndBack) {
    const struct {
        AlsaAddress address;
        std::int32_t id;
    } cases[] = {
        {{0, 0}, 0}, {{14, 0}, 0x0E00}, {{128, 1}, 32769}, {{200, 3}, 51203}, {{255, 255}, 65535}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(alsaUniqueID(c.address), c.id);
        EXPECT_EQ(alsaAddress(c.id), c.address);
    }
    // Negative ids and ids above 0xFFFF name no address.
    for (const std::int32_t id : {-1, 0x10000, std::numeric_limits<std::int32_t>::min(),
                                  std::numeric_limits<std::int32_t>::max()}) {
        EXPECT_EQ(alsaAddress(id), std::nullopt) << id;
    }
}

TEST(ReadProcessName, ReadsTheNameOfALiveProcessWithoutItsLineEnd) {
    const std::optional<std::string> own = readProcessName(static_cast<int>(::getpid()));
    ASSERT_TRUE(own.has_value());
    EXPECT_FALSE(own->empty());
    // At most 15 characters, the length Linux keeps for a process's command name.
    EXPECT_LE(own->size(), 15u);
    EXPECT_EQ(own->find('\n'), std::string::npos);

    // Above the largest pid Linux hands out, and not positive.
    for (const int pid : {0x7FFFFFF0, 0, -5}) {
        EXPECT_EQ(readProcessName(pid), std::nullopt) << pid;
    }
}

} // namespace
} // namespace veltoria
