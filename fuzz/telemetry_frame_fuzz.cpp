// Sensor and touch frames, the telemetry buffer that joins them and the model that draws them.
//
// Frames built from fields must decode to those fields masked to their widths, and whatever the
// decoders accept must survive a second round. A fuzzed run of appends, touch lists and drains
// is checked against a small model of the buffer: frames come out in order, drained plus
// dropped equals appended, a frame carries the touch list given for it (a parked list may have
// been forgotten, never replaced by another), and never more than `capacity` lists wait parked.

#include "fuzz/fuzz_check.h"
#include "fuzz/fuzz_input.h"
#include "kit/link/telemetry_buffer.h"
#include "kit/link/telemetry_frame.h"
#include "kit/link/telemetry_model.h"
#include "kit/link/telemetry_touches.h"
#include "tests/support/velto_stream_frames.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <vector>

namespace veltoria::fuzz {
namespace {

constexpr int maxOperations = 400;

int signed16(int value) {
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(value & 0xFFFF));
}

TelemetryFrame readFields(FuzzInput& in, int seq) {
    TelemetryFrame f;
    f.seq = seq;
    f.timeMs = in.i32();
    f.flags = in.byte();
    f.imuStateCode = in.byte();
    f.veltoStateCode = in.byte();
    for (int& v : f.accelMg) {
        v = in.i32();
    }
    for (int& v : f.gyroDdps) {
        v = in.i32();
    }
    f.pitchCdeg = in.i32();
    f.rollCdeg = in.i32();
    f.touchPos = in.u16();
    f.touchSize = in.u16();
    f.imuSamples = in.u16();
    f.taps = in.u16();
    f.calibrations = in.byte();
    f.skipped = in.u16();
    f.veltoFrames = in.u16();
    return f;
}

// What the frame's bytes can carry of each field.
TelemetryFrame masked(TelemetryFrame f) {
    f.seq &= 0x3FFF;
    f.timeMs &= 0x1FFFFF;
    f.flags &= 0x7F;
    f.imuStateCode &= 0x7F;
    f.veltoStateCode &= 0x7F;
    for (int& v : f.accelMg) {
        v = signed16(v);
    }
    for (int& v : f.gyroDdps) {
        v = signed16(v);
    }
    f.pitchCdeg = signed16(f.pitchCdeg);
    f.rollCdeg = signed16(f.rollCdeg);
    for (int* v : {&f.touchPos, &f.touchSize, &f.imuSamples, &f.taps, &f.skipped, &f.veltoFrames}) {
        *v &= 0x3FFF;
    }
    f.calibrations &= 0x7F;
    return f;
}

void checkDecodedFrame(const TelemetryFrame& f) {
    FUZZ_CHECK(f.seq >= 0 && f.seq < 16384 && f.timeMs >= 0 && f.timeMs < 0x200000);
    FUZZ_CHECK(!f.multiTouches);
    FUZZ_CHECK(TelemetryFrame::decode(test::encodeSensorFrame(f)) == f);
    FUZZ_CHECK(f.displayTouches().size() == (f.touching() ? 1u : 0u));
}

void checkDecodedTouches(const TelemetryTouches& t) {
    FUZZ_CHECK(t.seq >= 0 && t.seq < 16384);
    FUZZ_CHECK(t.touches.size() <= static_cast<std::size_t>(TelemetryTouches::maxTouches));
    for (const TouchContact& c : t.touches) {
        FUZZ_CHECK(c.position >= 0 && c.position <= 1 && c.size >= 0 && c.size <= 1);
    }
}

/// What a frame in the buffer must carry when it is drained.
struct Expected {
    int seq = 0;
    double hostTime = 0;
    std::optional<TouchList> touches; // given while the frame was buffered: exactly this
    bool fromParking = false;         // else a parked list: this one or none
};

/// The buffer as its contract describes it.
class BufferModel {
public:
    explicit BufferModel(int capacity) : capacity_(static_cast<std::size_t>(capacity)) {}

    void append(int seq, double hostTime) {
        ++appended_;
        if (items_.size() == capacity_) {
            items_.pop_front();
        }
        Expected e{seq, hostTime, std::nullopt, false};
        if (const auto p = parked_.find(seq); p != parked_.end()) {
            e.touches = p->second;
            e.fromParking = true;
            parked_.erase(p);
        }
        items_.push_back(e);
    }

    void appendTouches(int seq, const TouchList& touches) {
        for (auto item = items_.rbegin(); item != items_.rend(); ++item) {
            if (item->seq == seq) {
                item->touches = touches;
                item->fromParking = false;
                return;
            }
        }
        parked_[seq] = touches;
    }

    void checkDrain(const std::vector<TimedFrame>& drained, std::int64_t dropped) {
        FUZZ_CHECK(drained.size() == items_.size());
        FUZZ_CHECK(static_cast<std::int64_t>(drained.size()) + dropped == appended_);
        for (std::size_t i = 0; i < drained.size() && i < items_.size(); ++i) {
            const Expected& e = items_[i];
            const TelemetryFrame& f = drained[i].frame;
            FUZZ_CHECK(f.seq == e.seq && drained[i].hostTime == e.hostTime);
            FUZZ_CHECK(f.multiTouches == e.touches || (e.fromParking && !f.multiTouches));
        }
        items_.clear();
        appended_ = 0;
    }

private:
    std::size_t capacity_;
    std::deque<Expected> items_;
    std::int64_t appended_ = 0;
    std::map<int, TouchList> parked_; // the latest list parked for each sequence number
};

// One line per point and 34 columns on every line.
void checkCsv(const TelemetryModel& model) {
    const std::string csv = model.csv();
    const auto lines = static_cast<std::ptrdiff_t>(model.points().size()) + 1;
    FUZZ_CHECK(std::count(csv.begin(), csv.end(), '\n') == lines);
    FUZZ_CHECK(std::count(csv.begin(), csv.end(), ',') == 33 * lines);
}

void checkModel(const TelemetryModel& model, std::int64_t receivedBefore, std::size_t batch) {
    FUZZ_CHECK(model.points().size() <= static_cast<std::size_t>(model.maxPoints()));
    FUZZ_CHECK(model.framesReceived() >= receivedBefore &&
               model.framesReceived() <= receivedBefore + static_cast<std::int64_t>(batch));
    FUZZ_CHECK(std::isfinite(model.frameRate()) && model.frameRate() >= 0);
    FUZZ_CHECK(std::isfinite(model.imuRate()) && model.imuRate() >= 0);
    if (!model.points().empty()) {
        const double cutOff = model.points().back().hostTime - model.window();
        FUZZ_CHECK(model.points().front().hostTime >= cutOff);
        for (const TelemetryEvent& e : model.events()) {
            FUZZ_CHECK(e.hostTime >= cutOff && e.count > 0);
        }
    }
}

/// A sequence number, mostly from a handful so that touch lists meet their frames.
int readSeq(FuzzInput& in) {
    return in.flag() ? in.range(0, 7) : in.range(0, 0x3FFF);
}

struct Run {
    explicit Run(FuzzInput& input)
        : in(input), capacity(in.range(1, 16)), buffer(capacity), model(capacity),
          view(in.range(1, 20), in.range(1, 64)) {
        buffer.setListener([this](const TelemetryFrame& frame, double) {
            // The listener sees every frame at once, exactly as decoded.
            FUZZ_CHECK(!frame.multiTouches);
            ++heard;
        });
    }

    void appendFrame(const TelemetryFrame& frame) {
        hostTime += 0.01 * (1 + in.range(0, 3));
        const int before = heard;
        buffer.append(frame, hostTime);
        FUZZ_CHECK(heard == before + 1);
        model.append(frame.seq, hostTime);
    }

    void appendTouches(const TelemetryTouches& touches) {
        buffer.appendTouches(touches);
        FUZZ_CHECK(buffer.parkedTouchLists() <= static_cast<std::size_t>(capacity));
        model.appendTouches(touches.seq, touches.touches);
    }

    void builtFrame() {
        const TelemetryFrame fields = readFields(in, readSeq(in));
        const auto decoded = TelemetryFrame::decode(test::encodeSensorFrame(fields));
        FUZZ_CHECK(decoded == masked(fields));
        appendFrame(*decoded);
    }

    void builtTouches() {
        const int seq = readSeq(in);
        std::vector<test::TouchPoint> points(static_cast<std::size_t>(in.range(0, 6)));
        for (test::TouchPoint& p : points) {
            p = {in.range(0, 0x3FFF), in.range(0, 0x3FFF)};
        }
        const auto decoded = TelemetryTouches::decode(test::encodeTouchFrame(seq, points));
        FUZZ_CHECK(decoded.has_value() == (points.size() <= 5));
        if (!decoded) {
            return;
        }
        FUZZ_CHECK(decoded->seq == seq && decoded->touches.size() == points.size());
        for (std::size_t i = 0; i < points.size() && i < decoded->touches.size(); ++i) {
            FUZZ_CHECK(decoded->touches[i].position == points[i].position / 16383.0);
            FUZZ_CHECK(decoded->touches[i].size == points[i].size / 16383.0);
        }
        appendTouches(*decoded);
    }

    void rawBytes() {
        const std::vector<std::uint8_t> bytes = in.sized(64);
        if (const auto frame = TelemetryFrame::decode(bytes)) {
            checkDecodedFrame(*frame);
            appendFrame(*frame);
        }
        if (const auto touches = TelemetryTouches::decode(bytes)) {
            checkDecodedTouches(*touches);
            appendTouches(*touches);
        }
    }

    void drain() {
        std::vector<TimedFrame> drained;
        const std::int64_t dropped = buffer.drain(drained);
        model.checkDrain(drained, dropped);
        const std::int64_t received = view.framesReceived();
        view.apply(drained, dropped);
        checkModel(view, received, drained.size());
    }

    void go() {
        for (int op = 0; op < maxOperations && !in.empty(); ++op) {
            switch (in.range(0, 4)) {
            case 0:
                builtFrame();
                break;
            case 1:
                builtTouches();
                break;
            case 2:
                rawBytes();
                break;
            case 3:
                drain();
                break;
            default:
                hostTime += in.range(0, 30); // a pause of up to half a minute
            }
        }
        drain();
        checkCsv(view);
    }

    FuzzInput& in;
    int capacity;
    TelemetryBuffer buffer;
    BufferModel model;
    TelemetryModel view;
    double hostTime = 100;
    int heard = 0;
};

} // namespace
} // namespace veltoria::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    veltoria::fuzz::FuzzInput in(data, size);
    veltoria::fuzz::Run(in).go();
    return 0;
}
