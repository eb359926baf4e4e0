#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>

namespace veltoria {

/// One contact on the touch strip: where along the strip and how large, each 0 to 1.
struct TouchContact {
    double position = 0;
    double size = 0;

    bool operator==(const TouchContact&) const = default;
};

/// The contacts of one touch frame, held inline (at most five, as the instrument reports) so
/// that frames carrying them stay fixed-size and copy without allocating.
class TouchList {
public:
    static constexpr std::size_t capacity = 5;

    TouchList() = default;
    /// Takes the first `capacity` contacts; further ones are left out.
    TouchList(std::initializer_list<TouchContact> contacts) {
        for (const TouchContact& contact : contacts) {
            append(contact);
        }
    }

    /// Adds a contact at the end; returns false and leaves the list unchanged when it is full.
    bool append(const TouchContact& contact) {
        if (count_ >= capacity) {
            return false;
        }
        items_[count_++] = contact;
        return true;
    }

    std::size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }
    /// The contact at `index`; `index` must be below `size()`.
    const TouchContact& operator[](std::size_t index) const { return items_[index]; }
    const TouchContact* begin() const { return items_.data(); }
    const TouchContact* end() const { return items_.data() + count_; }

    bool operator==(const TouchList& other) const {
        if (count_ != other.count_) {
            return false;
        }
        for (std::size_t i = 0; i < count_; ++i) {
            if (!(items_[i] == other.items_[i])) {
                return false;
            }
        }
        return true;
    }

private:
    std::array<TouchContact, capacity> items_{};
    std::size_t count_ = 0;
};

} // namespace veltoria
