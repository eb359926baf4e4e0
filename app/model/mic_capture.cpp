#include "app/model/mic_capture.h"

#include <utility>

namespace veltoria {

MicCapture::MicCapture(FeatureLink link, QObject* parent) : Feature(std::move(link), parent) {
}

void MicCapture::disconnect() {
    if (!wanted_) {
        return;
    }
    // Ending the reading and clearing the level and status join `wanted` here.
    publish(wanted_, false);
}

} // namespace veltoria
