/*
 * Fuzzes the reply decoders with 200000 inputs drawn from a fixed seed: plain noise, well-framed
 * messages with random payloads, and valid replies with one to three bytes replaced, inserted or
 * erased. Each input goes to isVeltoSysEx, decodeReply and DeviceStatus::fromPayload, and whatever
 * decodes is checked against the invariants later code relies on. The loop stops at the first
 * failing input and prints it. At the end each of the six reply kinds must have decoded at least
 * once.
 */
#include "kit/link/velto_codec.h"
#include "tests/support/velto_frames.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace veltoria {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Messages that decode, from which damaged copies reach the decoders' deeper checks.
std::vector<Bytes> validReplies() {
    using VeltoProtocol::MessageType;
    // Each page-1 parameter is given as its raw number, a zero byte and the low end of its range,
    // so every value is accepted.
    Bytes page1 = {0x00, 0x05, 0x01};
    for (VeltoParam p : VeltoParams::params(1)) {
        page1.insert(page1.end(), {rawValue(p), 0, static_cast<std::uint8_t>(range(p).low)});
    }
    return {
        test::veltoFrame(MessageType::helloReply, 1,
                         {1, 0, 5, 0, 0x3F, 0x7F, 64, 41, 0, 0, 9, 0, 1}),
        test::veltoFrame(MessageType::config, 2, page1),
        test::veltoFrame(MessageType::actionAck, 3, {12}),
        test::veltoFrame(MessageType::telemetryAck, 4, {50, 5, 40, 1}),
        test::veltoFrame(MessageType::status, 5, {1, 0x0E, 0x1E, 0x40, 0x55, 0x03, 0x03}),
        test::veltoFrame(MessageType::error, 6, {5, 31}),
    };
}

// next gives noise for one draw in four, a framed message for one in four, and a damaged valid
// reply for the remaining half.
class Generator {
public:
    Bytes next() {
        switch (pick(0, 3)) {
        case 0:
            return noise(pick(0, 80));
        case 1:
            return framed();
        default:
            return damaged();
        }
    }

private:
    // Both bounds are inclusive.
    int pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(rng_); }

    Bytes noise(int length) {
        Bytes bytes(static_cast<std::size_t>(length));
        for (auto& b : bytes) {
            // About one byte in ten is above 0x7F, so most noise still passes 7-bit checks.
            b = static_cast<std::uint8_t>(pick(0, 9) == 0 ? pick(0x80, 0xFF) : pick(0, 0x7F));
        }
        return bytes;
    }

    // A well-framed message of a reply or other type with a random, mostly 7-bit payload;
    // config payloads come as triples of parameter-like numbers.
    Bytes framed() {
        // One type in eight is any 7-bit value; otherwise it comes from this list.
        static const std::uint8_t types[] = {0x41, 0x42, 0x44, 0x45, 0x47, 0x7F, 0x50, 0x01};
        const std::uint8_t type = pick(0, 7) == 0 ? static_cast<std::uint8_t>(pick(0, 0x7F))
                                                  : types[pick(0, std::size(types) - 1)];
        Bytes payload;
        // Type 0x42 gets three noise bytes and up to 18 triples whose first number lies within
        // first - 1 to first + 2, so neighbouring and repeated numbers occur, each followed by 0
        // or 1 and a 7-bit value.
        if (type == 0x42) {
            payload = noise(3);
            const int first = pick(0, 44);
            for (int n = pick(0, 18); n > 0; --n) {
                payload.insert(payload.end(), {static_cast<std::uint8_t>(first + pick(0, 3) - 1),
                                               static_cast<std::uint8_t>(pick(0, 1)),
                                               static_cast<std::uint8_t>(pick(0, 0x7F))});
            }
        } else {
            payload = noise(pick(0, 16));
        }
        return test::veltoFrame(type, static_cast<std::uint8_t>(pick(0, 0x7F)), payload);
    }

    Bytes damaged() {
        Bytes bytes = valid_[static_cast<std::size_t>(pick(0, valid_.size() - 1))];
        for (int n = pick(1, 3); n > 0; --n) {
            // at runs up to bytes.size() so that an insert can append; replacing and erasing skip
            // that end position.
            const auto at = static_cast<std::size_t>(pick(0, static_cast<int>(bytes.size())));
            switch (pick(0, 2)) {
            case 0:
                if (at < bytes.size()) {
                    bytes[at] = static_cast<std::uint8_t>(pick(0, 0xFF));
                }
                break;
            case 1:
                bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                             static_cast<std::uint8_t>(pick(0, 0xFF)));
                break;
            default:
                if (at < bytes.size()) {
                    bytes.erase(bytes.begin() + static_cast<std::ptrdiff_t>(at));
                }
            }
        }
        return bytes;
    }

    // The fixed seed gives every run the same inputs, so a reported input index can be reproduced.
    std::mt19937 rng_{20240611};
    std::vector<Bytes> valid_ = validReplies();
};

// Whatever a decoder accepts must satisfy what later code relies on.
void checkReply(const VeltoReply& reply, std::size_t (&decoded)[6]) {
    EXPECT_LT(reply.requestID, 0x80);
    decoded[reply.payload.index()] += 1;
    if (const auto* config = std::get_if<VeltoReply::Config>(&reply.payload)) {
        EXPECT_GE(config->page, 0);
        EXPECT_LT(config->page, VeltoParams::pageCount);
        for (VeltoParam p : VeltoParams::allCases) {
            EXPECT_TRUE(accepts(p, config->configuration[p]));
        }
    }
    if (const auto* status = std::get_if<VeltoReply::Status>(&reply.payload)) {
        EXPECT_EQ(DeviceStatus::fromPayload(status->status.payload()), status->status);
    }
}

TEST(VeltoCodecFuzz, RandomAndDamagedBytesNeverCrashAnyDecoder) {
    Generator generator;
    std::size_t decoded[6] = {};
    for (int i = 0; i < 200'000; ++i) {
        const Bytes bytes = generator.next();
        (void)VeltoCodec::isVeltoSysEx(bytes);
        if (const auto reply = VeltoCodec::decodeReply(bytes)) {
            checkReply(*reply, decoded);
        }
        const std::span<const std::uint8_t> all(bytes);
        // The status parser gets both the whole input and the bytes after the first seven; the
        // size check keeps subspan in range.
        for (std::size_t skip : {std::size_t{0}, std::size_t{7}}) {
            if (skip <= all.size()) {
                if (const auto status = DeviceStatus::fromPayload(all.subspan(skip))) {
                    EXPECT_EQ(DeviceStatus::fromPayload(status->payload()), status);
                }
            }
        }
        // HasFailure lets the loop stop at the first input that broke an expectation and print it
        // with its index.
        if (HasFailure()) {
            FAIL() << "input " << i << ": " << testing::PrintToString(bytes);
        }
    }
    // Every reply kind was reached, so the deep paths ran and not only the frame checks.
    for (std::size_t kind = 0; kind < std::size(decoded); ++kind) {
        SCOPED_TRACE(kind);
        EXPECT_GT(decoded[kind], 0u);
    }
}

} // namespace
} // namespace veltoria
