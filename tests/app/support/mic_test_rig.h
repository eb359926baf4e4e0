#pragma once

#include "tests/app/support/app_model_rig.h"
#include "tests/support/pcm_frames.h"
#include "tests/support/pseudo_terminal.h"

#include <QTest>

#include <cstdint>
#include <vector>

namespace veltoria::test {

/// An instrument whose board offers the microphone test (board capability, microphone fitted).
inline FakeVeltoInstrument::Setup microphoneBoard() {
    FakeVeltoInstrument::Setup setup;
    setup.variant |= VeltoProtocol::variantMic;
    setup.capabilities |= VeltoProtocol::capBoard;
    return setup;
}

/// The central model over an instrument on USB whose PCM serial port (interface 5) is a
/// pseudo-terminal, listed after a diagnostics port (interface 1) that must not be opened.
struct MicTestRig {
    explicit MicTestRig(FakeVeltoInstrument::Setup setup = microphoneBoard()) : rig(setup) {
        rig.plugInUSB(1, pty.port);
        rig.usb.portList.insert(rig.usb.portList.begin(),
                                UsbSerialPort{"/nonexistent/ttyACM0", 1, 0x1209, 3, 1});
    }

    MicTest& mic() { return rig.model->mic(); }

    /// Writes frames as the board and applies them as the reader hands them over.
    void stream(const std::vector<PcmFrameBytes>& frames) {
        const std::int64_t target = mic().frames() + static_cast<std::int64_t>(frames.size());
        QVERIFY(pty.send(pcmStream(frames)));
        QVERIFY2(rig.main.runUntil([&] { return mic().frames() >= target; }),
                 "the frames never arrived");
        settle();
    }

    /// Lets the requests under way be answered without a tick that could send new ones.
    void answerPending() {
        for (int i = 0; i < 100 && rig.model->link().session().isBusy(); ++i) {
            rig.scheduler.advance(0.01);
            rig.main.drain();
        }
        QVERIFY(!rig.model->link().session().isBusy());
    }

    PseudoTerminal pty; // before the rig, whose model reads the port
    AppModelRig rig;
};

} // namespace veltoria::test
