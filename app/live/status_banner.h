#pragma once

#include "kit/live/status_banner_info.h"

#include <QFrame>

#include <optional>

class QLabel;
class QPushButton;

namespace veltoria {

class DeviceLink;
class TickLabel;

/// The one-line account above the Sensors tab's pages of why live data is or is not arriving:
/// a symbol and title in the state's tone, a detail, and "Try again" while the instrument
/// refuses the stream; on a rounded panel tinted in the tone. Main thread only.
class StatusBanner : public QFrame {
    Q_OBJECT

public:
    static constexpr qreal cornerRadius = 8;
    static constexpr int padding = 10;

    explicit StatusBanner(DeviceLink& link, QWidget* parent = nullptr);

    /// What the banner says for the link's state now.
    StatusBannerInfo current() const;
    /// Redraws from the link; touches only what changed.
    void refresh();

    QPushButton* retryButton() const { return retry_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    StatusBannerInfo::Inputs inputs() const;
    void retry();
    void refreshSymbol();

    DeviceLink& link_;
    QLabel* symbol_;
    QLabel* title_;
    // Its counts change while the stream runs, which must not lay the page out again.
    TickLabel* detail_;
    QPushButton* retry_;
    std::optional<StatusBannerInfo> shown_;
};

} // namespace veltoria
