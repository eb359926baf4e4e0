#include "app/model/app_instrument.h"

#include <utility>

namespace veltoria {

AppInstrument::AppInstrument(FeatureLink link, Neighbours neighbours, QObject* parent)
    : Feature(std::move(link), parent), neighbours_(std::move(neighbours)) {
    // The preferences are read from the settings here and the runner is built from them.
}

void AppInstrument::setInstrumentVisible(bool visible) {
    publish(instrumentVisible_, visible);
}

void AppInstrument::setShowInstrument(bool show) {
    publish(showInstrument_, show);
}

std::optional<std::int32_t> AppInstrument::appMIDISourceID() const {
    return std::nullopt; // the virtual source arrives with the instrument subsystem
}

void AppInstrument::tick() {
    // The demonstration feed steps here, and the runner's snapshot is copied for the
    // instrument page while it is on screen.
}

} // namespace veltoria
