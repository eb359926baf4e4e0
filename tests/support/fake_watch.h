#pragma once

#include <functional>
#include <utility>

namespace veltoria::test {

/// A watch of kind `Watch` (an interface with `watch(changed)`) that reports a change when the
/// test says one happened.
template <class Watch> class FakeWatch : public Watch {
public:
    void watch(std::function<void()> changed) override { changed_ = std::move(changed); }

    /// A change, as the system would report it.
    void notify() const {
        if (changed_) {
            changed_();
        }
    }
    bool watched() const { return static_cast<bool>(changed_); }

private:
    std::function<void()> changed_;
};

} // namespace veltoria::test
