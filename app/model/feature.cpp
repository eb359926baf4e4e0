/*
 * Registers each feature with the model's announcements under a publisher id, whose callback emits
 * changed(); announce() reports through that id.
 */
#include "app/model/feature.h"

namespace veltoria {

// link_ is declared before publisher_, so it is built first and the registration reaches the moved
// link's announcements.
Feature::Feature(FeatureLink link, QObject* parent)
    : QObject(parent), link_(std::move(link)),
      publisher_(link_.announcements.addPublisher([this] { emit changed(); })) {
}

void Feature::announce() {
    link_.announcements.changed(publisher_);
}

} // namespace veltoria
