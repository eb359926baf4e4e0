#include "app/model/announcements.h"

#include <utility>

namespace veltoria {

Announcements::Batch::Batch(Announcements& owner) : owner_(owner) {
    ++owner_.depth_;
}

Announcements::Batch::~Batch() {
    if (--owner_.depth_ == 0) {
        owner_.release();
    }
}

int Announcements::addPublisher(std::function<void()> announce) {
    publishers_.push_back({std::move(announce), false});
    return static_cast<int>(publishers_.size()) - 1;
}

void Announcements::beforeRelease(std::function<void()> update) {
    updates_.push_back(std::move(update));
}

void Announcements::changed(int publisher) {
    publishers_[static_cast<std::size_t>(publisher)].pending = true;
    if (depth_ == 0) {
        release();
    }
}

void Announcements::release() {
    ++depth_; // what the updates report joins this release instead of starting one
    for (const auto& update : updates_) {
        update();
    }
    --depth_;
    for (std::size_t i = 0; i < publishers_.size(); ++i) {
        // Cleared first: an observer that changes the state again is announced again.
        if (std::exchange(publishers_[i].pending, false)) {
            publishers_[i].announce();
        }
    }
}

} // namespace veltoria
