#pragma once

#include <functional>
#include <vector>

namespace veltoria {

/// Holds the change announcements of the central model and its feature objects back while a
/// batch of updates runs, so that observers hear of a batch once, after every property in it is
/// fully updated.
///
/// Main thread only. Announcing may run observers that change state again; what they change is
/// announced in turn.
class Announcements {
public:
    /// Holds announcements back from its making to its end. Batches nest; the end of the
    /// outermost one releases what was held.
    class [[nodiscard]] Batch {
    public:
        explicit Batch(Announcements& owner);
        ~Batch();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;

    private:
        Announcements& owner_;
    };

    Announcements() = default;
    Announcements(const Announcements&) = delete;
    Announcements& operator=(const Announcements&) = delete;

    /// Adds a publisher whose `announce` emits its change signal; returns the number to report
    /// its changes under.
    int addPublisher(std::function<void()> announce);
    /// Adds work that runs at every release before anything is announced, in the order added,
    /// such as bringing a derived value up to date; the changes it reports join the release.
    void beforeRelease(std::function<void()> update);

    /// The publisher's state changed: announced at once outside a batch, else once when the
    /// outermost batch ends.
    void changed(int publisher);
    /// Whether a batch is open.
    bool holding() const { return depth_ > 0; }

private:
    struct Publisher {
        std::function<void()> announce;
        bool pending = false;
    };

    void release();

    std::vector<Publisher> publishers_;
    std::vector<std::function<void()>> updates_;
    int depth_ = 0;
};

} // namespace veltoria
