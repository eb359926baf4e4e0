/*
 * Tests ChunkedWindow<int, 4> by checking it against std::deque. A random test runs three windows
 * through pushes, pops, predicate removals and copy-assignments, and after every step it compares
 * all three with their deques. That way a change that leaks from one copy into another shows up. A
 * second test checks indexing, front and back after popping part of the contents, and checks that
 * popping past the end leaves a usable empty window.
 */
#include "kit/link/chunked_window.h"

#include <gtest/gtest.h>

#include <deque>
#include <random>
#include <vector>

namespace veltoria {
namespace {

using Window = ChunkedWindow<int, 4>;

// Copies the elements in iteration order, so a window and a deque can be compared as plain vectors
// in one assertion.
std::vector<int> contents(const Window& window) {
    return {window.begin(), window.end()};
}

std::vector<int> contents(const std::deque<int>& reference) {
    return {reference.begin(), reference.end()};
}

// Copies share chunks; every change to one copy must stay invisible to the others. Random
// pushes, pops, removals and copies are checked against plain deques.
TEST(ChunkedWindow, CopiesChangeIndependentlyOfEachOther) {
    std::mt19937 random(7);
    std::vector<Window> windows(3);
    std::vector<std::deque<int>> references(3);
    int next = 0;
    for (int step = 0; step < 5000; ++step) {
        // Picks a window, then an operation from a draw of ten. One in ten copy-assigns a window,
        // possibly onto itself when from equals i. Two in ten pop up to six. One in ten removes
        // multiples of five. The other six push, so windows tend to grow.
        const std::size_t i = random() % windows.size();
        Window& window = windows[i];
        std::deque<int>& reference = references[i];
        switch (random() % 10) {
        case 0: {
            const std::size_t from = random() % windows.size();
            windows[i] = windows[from];
            references[i] = references[from];
            break;
        }
        case 1:
        case 2: {
            const std::size_t count = random() % 7;
            window.popFront(count);
            // popFront(count) with count above the size is expected to empty the window, so the
            // deque erases only min(count, size) elements.
            reference.erase(reference.begin(),
                            reference.begin() +
                                static_cast<std::ptrdiff_t>(std::min(count, reference.size())));
            break;
        }
        case 3:
            window.removeIf([](int v) { return v % 5 == 0; });
            std::erase_if(reference, [](int v) { return v % 5 == 0; });
            break;
        default:
            window.pushBack(next);
            reference.push_back(next);
            ++next;
            break;
        }
        // Checks every window, not only the one changed, because a copy still sharing storage with
        // the changed one would differ from its own deque.
        for (std::size_t k = 0; k < windows.size(); ++k) {
            ASSERT_EQ(contents(windows[k]), contents(references[k])) << "step " << step;
            ASSERT_EQ(windows[k].size(), references[k].size());
        }
    }
}

TEST(ChunkedWindow, IndexesAcrossChunksAfterPoppingTheFront) {
    Window window;
    for (int v = 0; v < 11; ++v) {
        window.pushBack(v);
    }
    // With 0..10 pushed, popping five leaves 5..10, so index 3 is 8 and the back is still 10.
    window.popFront(5);
    EXPECT_EQ(window.front(), 5);
    EXPECT_EQ(window[3], 8);
    EXPECT_EQ(window.back(), 10);
    // Popping more than remains empties the window without failing, and the emptied window must
    // still accept a new push.
    window.popFront(100);
    EXPECT_TRUE(window.empty());
    window.pushBack(42);
    EXPECT_EQ(contents(window), (std::vector<int>{42}));
}

} // namespace
} // namespace veltoria
