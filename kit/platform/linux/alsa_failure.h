#pragma once

#include "kit/platform/midi_backend.h"

#include <filesystem>

namespace veltoria {

/// Where the ALSA sequencer's device node lives when the kernel provides the sequencer.
inline const std::filesystem::path alsaSequencerDevice = "/dev/snd/seq";

/// `failure` of an ALSA call put in words for the user: the library's text for its status
/// (snd_strerror) and, when opening the sequencer found no such device because
/// `sequencerDevice` does not exist, marked as a missing sequencer. Every MIDI failure the ALSA
/// backend reports passes through here. Any thread.
MidiFailure explainAlsaFailure(MidiFailure failure,
                               const std::filesystem::path& sequencerDevice = alsaSequencerDevice);

} // namespace veltoria
