#include "kit/platform/midi_backend.h"

#include <gtest/gtest.h>

namespace veltoria {
namespace {

TEST(MidiFailure, DescriptionNamesTheCallAndItsStatus) {
    const struct {
        MidiFailure failure;
        const char* text;
    } cases[] = {
        {{"snd_seq_create_simple_port", -12}, "ALSA snd_seq_create_simple_port failed (error -12)"},
        {{"snd_seq_open", -2}, "ALSA snd_seq_open failed (error -2)"},
        {{"snd_seq_connect_from", 0}, "ALSA snd_seq_connect_from failed (error 0)"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.failure.description(), c.text);
    }
}

} // namespace
} // namespace veltoria
