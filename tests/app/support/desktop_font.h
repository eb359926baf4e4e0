#pragma once

#include <QApplication>
#include <QFont>

namespace veltoria::test {

/// The desktop's text at `points` while it lives, as a user who set a larger font has it; the
/// default text for 0.
class DesktopFont {
public:
    explicit DesktopFont(double points) : saved_(QApplication::font()) {
        if (points > 0) {
            QFont font = saved_;
            font.setPointSizeF(points);
            QApplication::setFont(font);
        }
    }
    ~DesktopFont() { QApplication::setFont(saved_); }
    DesktopFont(const DesktopFont&) = delete;
    DesktopFont& operator=(const DesktopFont&) = delete;

private:
    QFont saved_;
};

} // namespace veltoria::test
