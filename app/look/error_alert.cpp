/*
 * Opens at most one warning box at a time over the view, and calls the owner's read callback when
 * that box finishes. The box deletes itself on close, which clears the QPointer, so a later show
 * can open a new one.
 */
#include "app/look/error_alert.h"

#include "app/look/alert_box.h"

#include <utility>

namespace veltoria {

ErrorAlert::ErrorAlert(QString title, QWidget* view, std::function<void()> read)
    : QObject(view), title_(std::move(title)), view_(view), read_(std::move(read)) {
}

void ErrorAlert::show(const std::optional<std::string>& text) {
    if (!text || alert_) {
        return;
    }
    alert_ =
        AlertBox::make(view_, AlertBox::Symbol::warning, title_, QString::fromStdString(*text));
    AlertBox::addButton(alert_, QStringLiteral("OK"), QMessageBox::AcceptRole);
    alert_->setAttribute(Qt::WA_DeleteOnClose);
    connect(alert_, &QMessageBox::finished, this, [this] { read_(); });
    alert_->open();
}

} // namespace veltoria
