#pragma once

#include "app/platform/file_dialogs.h"

#include <QString>

#include <deque>
#include <optional>
#include <stdexcept>
#include <utility>

namespace veltoria::test {

/// File dialogs that never open a window: each request waits until the test answers it, as a
/// user would, with a path or a cancel.
class FakeFileDialogs final : public FileDialogs {
public:
    enum class Kind { openFile, saveFile, openFolder };
    struct Pending {
        Kind kind;
        Request request;
        Answer answer;
    };

    void openFile(QWidget*, const Request& request, Answer answer) override {
        pending_.push_back({Kind::openFile, request, std::move(answer)});
    }
    void saveFile(QWidget*, const Request& request, Answer answer) override {
        pending_.push_back({Kind::saveFile, request, std::move(answer)});
    }
    void openFolder(QWidget*, const Request& request, Answer answer) override {
        pending_.push_back({Kind::openFolder, request, std::move(answer)});
    }

    /// The dialogs asked for and not yet answered, oldest first.
    const std::deque<Pending>& pending() const { return pending_; }

    /// Answers the oldest open dialog with `path`, or cancels it with nothing.
    void answer(std::optional<QString> path) {
        if (pending_.empty()) {
            throw std::logic_error("no file dialog is open");
        }
        Pending next = std::move(pending_.front());
        pending_.pop_front();
        next.answer(std::move(path));
    }

private:
    std::deque<Pending> pending_;
};

} // namespace veltoria::test
