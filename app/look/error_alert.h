#pragma once

#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>
#include <string>

namespace veltoria {

/// Shows an error text in a warning alert over a view whenever there is one and no alert is
/// open, and tells its owner when the user has read it (OK, Escape or closing the alert). Owned
/// by the view it opens over; main thread only.
class ErrorAlert : public QObject {
    Q_OBJECT

public:
    /// `read` runs when an alert closes; it is where the owner clears the text.
    ErrorAlert(QString title, QWidget* view, std::function<void()> read);

    /// Opens the alert with `text` when there is one and no alert is open.
    void show(const std::optional<std::string>& text);
    /// The open alert; null while none is.
    QMessageBox* alert() const { return alert_; }

private:
    QString title_;
    QWidget* view_;
    std::function<void()> read_;
    QPointer<QMessageBox> alert_;
};

} // namespace veltoria
