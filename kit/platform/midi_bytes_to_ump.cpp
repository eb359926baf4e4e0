#include "kit/platform/midi_bytes_to_ump.h"

#include <algorithm>

namespace veltoria {
namespace {

constexpr std::uint32_t systemWord(std::uint8_t status, std::uint8_t data1, std::uint8_t data2) {
    return 0x10000000u | std::uint32_t{status} << 16 | std::uint32_t{data1} << 8 | data2;
}

constexpr std::uint32_t channelWord(std::uint8_t status, std::uint8_t data1, std::uint8_t data2) {
    return 0x20000000u | std::uint32_t{status} << 16 | std::uint32_t{data1} << 8 | data2;
}

// SysEx7 packet states.
constexpr unsigned sysexComplete = 0;
constexpr unsigned sysexStart = 1;
constexpr unsigned sysexContinue = 2;
constexpr unsigned sysexEnd = 3;

// Data bytes that follow a status byte; 0 for statuses that take none or are undefined.
std::uint8_t dataLength(std::uint8_t status) {
    switch (status & 0xF0) {
    case 0xC0:
    case 0xD0:
        return 1;
    case 0xF0:
        break;
    default:
        return 2;
    }
    switch (status) {
    case 0xF1:
    case 0xF3:
        return 1;
    case 0xF2:
        return 2;
    default:
        return 0;
    }
}

} // namespace

std::vector<std::uint32_t> MidiBytesToUmp::feed(std::span<const std::uint8_t> bytes) {
    std::vector<std::uint32_t> words;
    feed(bytes, words);
    return words;
}

void MidiBytesToUmp::feed(std::span<const std::uint8_t> bytes, std::vector<std::uint32_t>& words) {
    // Channel messages and System Exclusive take a word for every three bytes or fewer; room
    // for them at once spares a long message its many small growths.
    const std::size_t needed = words.size() + bytes.size() / 3 + 2;
    if (words.capacity() < needed) {
        words.reserve(std::max(needed, 2 * words.capacity()));
    }
    for (const std::uint8_t value : bytes) {
        byte(value, words);
    }
}

void MidiBytesToUmp::byte(std::uint8_t value, std::vector<std::uint32_t>& words) {
    if (value >= 0xF8) {
        // Real-time bytes may sit anywhere, even inside another message, and change nothing.
        words.push_back(systemWord(value, 0, 0));
    } else if (value >= 0x80) {
        status(value, words);
    } else if (inSysex_) {
        sysexData(value, words);
    } else {
        data(value, words);
    }
}

void MidiBytesToUmp::status(std::uint8_t value, std::vector<std::uint32_t>& words) {
    // Any other status byte ends an open System Exclusive message, F7 being the regular end.
    if (inSysex_) {
        closeSysex(words);
    }
    status_ = 0;
    count_ = 0;
    if (value == 0xF0) {
        inSysex_ = true;
        return;
    }
    if (value == 0xF6) {
        words.push_back(systemWord(value, 0, 0));
        return;
    }
    needed_ = dataLength(value);
    if (needed_ > 0) {
        status_ = value;
    }
    // F4, F5 and F7 have no message of their own; like every system status they end running
    // status, which is why status_ stays 0.
}

void MidiBytesToUmp::data(std::uint8_t value, std::vector<std::uint32_t>& words) {
    if (status_ == 0) {
        return;
    }
    data_[count_++] = value;
    if (count_ < needed_) {
        return;
    }
    const std::uint8_t data2 = needed_ == 2 ? data_[1] : 0;
    if (status_ < 0xF0) {
        words.push_back(channelWord(status_, data_[0], data2));
        count_ = 0; // running status: the next data bytes reuse this status
    } else {
        words.push_back(systemWord(status_, data_[0], data2));
        status_ = 0;
        count_ = 0;
    }
}

void MidiBytesToUmp::sysexData(std::uint8_t value, std::vector<std::uint32_t>& words) {
    // A full packet goes out only once a further byte shows that it is not the last one.
    if (heldCount_ == held_.size()) {
        emitSysex(sysexStarted_ ? sysexContinue : sysexStart, words);
        sysexStarted_ = true;
    }
    held_[heldCount_++] = value;
}

void MidiBytesToUmp::closeSysex(std::vector<std::uint32_t>& words) {
    emitSysex(sysexStarted_ ? sysexEnd : sysexComplete, words);
    inSysex_ = false;
    sysexStarted_ = false;
}

void MidiBytesToUmp::emitSysex(unsigned packetStatus, std::vector<std::uint32_t>& words) {
    std::array<std::uint32_t, 6> b{};
    for (std::size_t i = 0; i < heldCount_; ++i) {
        b[i] = held_[i];
    }
    words.push_back(0x30000000u | packetStatus << 20 |
                    static_cast<std::uint32_t>(heldCount_) << 16 | b[0] << 8 | b[1]);
    words.push_back(b[2] << 24 | b[3] << 16 | b[4] << 8 | b[5]);
    heldCount_ = 0;
}

} // namespace veltoria
