/*
 * Names a note by pitch class and octave: 61 gives class 61 % 12 = 1 and octave 61 / 12 − 1 = 4.
 */
#include "kit/link/note_name.h"

#include "kit/base/format.h"

namespace veltoria::NoteName {

std::string name(std::uint8_t note) {
    std::string text(pitchClasses[note % 12]);
    text += formatInteger(note / 12 - 1);
    return text;
}

} // namespace veltoria::NoteName
