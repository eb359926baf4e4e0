#include "app/look/error_alert.h"

#include "app/look/veltoria_stage.h"

#include <utility>

namespace veltoria {

ErrorAlert::ErrorAlert(QString title, QWidget* view, std::function<void()> read)
    : QObject(view), title_(std::move(title)), view_(view), read_(std::move(read)) {
}

void ErrorAlert::show(const std::optional<std::string>& text) {
    if (!text || alert_) {
        return;
    }
    alert_ = new QMessageBox(QMessageBox::Warning, title_, QString::fromStdString(*text),
                             QMessageBox::Ok, view_);
    alert_->setTextFormat(Qt::PlainText);
    alert_->setPalette(stagePalette()); // a window of its own inherits no palette
    alert_->setAttribute(Qt::WA_DeleteOnClose);
    connect(alert_, &QMessageBox::finished, this, [this] { read_(); });
    alert_->open();
}

} // namespace veltoria
