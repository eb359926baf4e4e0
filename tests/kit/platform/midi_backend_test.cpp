/*
 * Checks that MidiFailure::description builds its text from the failing ALSA call, the library's
 * error text when one is given, and the status number. A failure whose fourth field is true is
 * expected to lead with advice to load the snd-seq module and then give the same details.
 */
#include "kit/platform/midi_backend.h"

#include <gtest/gtest.h>

namespace veltoria {
namespace {

TEST(MidiFailure, DescriptionNamesTheCallTheLibrarysWordsAndTheStatus) {
    const struct {
        MidiFailure failure;
        const char* text;
    } cases[] = {
        {{"snd_seq_create_simple_port", -12, "Cannot allocate memory"},
         "ALSA snd_seq_create_simple_port failed: Cannot allocate memory (error -12)"},
        {{"snd_seq_connect_from", -1}, "ALSA snd_seq_connect_from failed (error -1)"},
        {{"snd_seq_open", -2, "No such file or directory", true},
         "the ALSA sequencer is missing on this computer. The snd-seq kernel module provides it: "
         "load it (for example with “sudo modprobe snd-seq”) and start Veltoria again. ALSA "
         "snd_seq_open failed: No such file or directory (error -2)."},
    };
    for (const auto& c : cases) {
        // The second case shows that with no library text the colon and its words are left out,
        // and only the call and the status remain.
        EXPECT_EQ(c.failure.description(), c.text);
    }
}

} // namespace
} // namespace veltoria
