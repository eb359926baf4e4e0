#pragma once

#include "tests/support/alsa_peer.h"

#include <gtest/gtest.h>

/// Skips the test where this machine lacks part of the sequencer set-up, saying where it runs,
/// but fails it where the set-up is required to be complete (in the VM), so that a broken set-up
/// cannot pass as skipped tests. For a test body or SetUp().
#define VELTORIA_SKIP_UNLESS_REQUIRED(reason)                                                      \
    do {                                                                                           \
        if (::veltoria::test::sequencerRequired()) {                                               \
            FAIL() << (reason);                                                                    \
        }                                                                                          \
        GTEST_SKIP() << ::veltoria::test::skipMessage(reason);                                     \
    } while (false)

/// Skips, or fails where it is required, when this machine has no ALSA sequencer.
#define VELTORIA_REQUIRE_SEQUENCER()                                                               \
    do {                                                                                           \
        if (const auto missing = ::veltoria::test::sequencerMissing()) {                           \
            VELTORIA_SKIP_UNLESS_REQUIRED(*missing);                                               \
        }                                                                                          \
    } while (false)
