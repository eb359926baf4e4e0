/*
 * Tests that explainAlsaFailure keeps the call and status and takes its reason text from
 * snd_strerror. It marks the sequencer missing only when snd_seq_open failed with -ENOENT and the
 * given device path does not exist.
 */
#include "kit/platform/linux/alsa_failure.h"
#include "tests/support/temporary_folder.h"

#include <alsa/asoundlib.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>

namespace veltoria {
namespace {

TEST(AlsaFailure, OnlyAnOpenWithoutTheSequencerDeviceSaysTheSequencerIsMissing) {
    test::TemporaryFolder folder;
    const std::filesystem::path present = folder / "seq";
    // A one-byte regular file is enough for the device to count as present.
    std::ofstream(present).put('\0');
    const std::filesystem::path absent = folder / "no-seq";
    const struct {
        const char* call;
        int status;
        const std::filesystem::path& device;
        bool missing;
    } cases[] = {
        {"snd_seq_open", -ENOENT, absent, true},
        // The device is there; the name given to the library was unknown.
        {"snd_seq_open", -ENOENT, present, false},
        // The sequencer exists but may not be used.
        {"snd_seq_open", -EACCES, absent, false},
        {"snd_seq_create_simple_port", -ENOENT, absent, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.call) + " " + std::to_string(c.status));
        // Each later case changes one condition from the first, showing that the call name, the
        // status and the device's presence each decide the flag.
        const MidiFailure failure = explainAlsaFailure({c.call, c.status}, c.device);
        EXPECT_EQ(failure.call, c.call);
        EXPECT_EQ(failure.status, c.status);
        EXPECT_EQ(failure.reason, snd_strerror(c.status));
        EXPECT_FALSE(failure.reason.empty());
        EXPECT_EQ(failure.sequencerMissing, c.missing);
    }
}

} // namespace
} // namespace veltoria
