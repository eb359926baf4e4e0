#include "app/model/mic_test.h"

#include <utility>

namespace veltoria {

MicTest::MicTest(FeatureLink link, QObject* parent) : Feature(std::move(link), parent) {
}

void MicTest::stopCapture() {
    if (!wanted_) {
        return;
    }
    // Ending the reading and clearing the level and status join `wanted` here.
    publish(wanted_, false);
}

} // namespace veltoria
