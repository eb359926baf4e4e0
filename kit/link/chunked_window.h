#pragma once

#include <array>
#include <cstddef>
#include <iterator>
#include <memory>
#include <vector>

namespace veltoria {

/// A sequence that grows at the back and shrinks at the front, stored in fixed-size chunks that
/// copies share: copying costs one pointer per chunk, and a copy that is changed afterwards
/// duplicates only the one chunk it writes into. This keeps publishing a long time window cheap.
/// Because copies share chunks, a window and all its copies belong to one thread.
template <class T, std::size_t ChunkSize = 32> class ChunkedWindow {
    struct Chunk {
        std::array<T, ChunkSize> items{};
    };

public:
    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = T;
        using difference_type = std::ptrdiff_t;
        using pointer = const T*;
        using reference = const T&;

        const_iterator() = default;
        const_iterator(const ChunkedWindow* window, std::size_t index)
            : window_(window), index_(index) {}

        reference operator*() const { return (*window_)[index_]; }
        pointer operator->() const { return &(*window_)[index_]; }
        const_iterator& operator++() {
            ++index_;
            return *this;
        }
        const_iterator operator++(int) {
            const_iterator before = *this;
            ++index_;
            return before;
        }
        bool operator==(const const_iterator& other) const { return index_ == other.index_; }

    private:
        const ChunkedWindow* window_ = nullptr;
        std::size_t index_ = 0;
    };

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }

    /// The element at `index`, 0 being the oldest; `index` must be below `size()`.
    const T& operator[](std::size_t index) const {
        const std::size_t position = head_ + index;
        return chunks_[position / ChunkSize]->items[position % ChunkSize];
    }
    const T& front() const { return (*this)[0]; }
    const T& back() const { return (*this)[size_ - 1]; }

    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size_}; }

    void pushBack(const T& value) {
        const std::size_t position = head_ + size_;
        if (position == chunks_.size() * ChunkSize) {
            chunks_.push_back(std::make_shared<Chunk>());
        } else if (chunks_.back().use_count() > 1) {
            // Another copy reads this chunk: write into a private duplicate.
            chunks_.back() = std::make_shared<Chunk>(*chunks_.back());
        }
        chunks_.back()->items[position % ChunkSize] = value;
        ++size_;
    }

    /// Removes the `count` oldest elements (all of them when there are fewer).
    void popFront(std::size_t count = 1) {
        if (count >= size_) {
            clear();
            return;
        }
        head_ += count;
        size_ -= count;
        const std::size_t spent = head_ / ChunkSize;
        if (spent > 0) {
            chunks_.erase(chunks_.begin(), chunks_.begin() + static_cast<std::ptrdiff_t>(spent));
            head_ %= ChunkSize;
        }
    }

    void clear() {
        chunks_.clear();
        head_ = 0;
        size_ = 0;
    }

    /// Removes every element for which `remove` holds; the rest keep their order. Leaves the
    /// storage untouched when nothing matches.
    template <class Predicate> void removeIf(Predicate remove) {
        std::size_t firstMatch = 0;
        while (firstMatch < size_ && !remove((*this)[firstMatch])) {
            ++firstMatch;
        }
        if (firstMatch == size_) {
            return;
        }
        ChunkedWindow kept;
        for (std::size_t i = 0; i < size_; ++i) {
            if (i < firstMatch || (i > firstMatch && !remove((*this)[i]))) {
                kept.pushBack((*this)[i]);
            }
        }
        *this = std::move(kept);
    }

    bool operator==(const ChunkedWindow& other) const {
        if (size_ != other.size_) {
            return false;
        }
        for (std::size_t i = 0; i < size_; ++i) {
            if (!((*this)[i] == other[i])) {
                return false;
            }
        }
        return true;
    }

private:
    std::vector<std::shared_ptr<Chunk>> chunks_;
    std::size_t head_ = 0; // position of the oldest element in the first chunk
    std::size_t size_ = 0;
};

} // namespace veltoria
