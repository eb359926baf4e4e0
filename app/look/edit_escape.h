#pragma once

#include <QObject>
#include <QString>

#include <functional>

class QLineEdit;

namespace veltoria {

/// Escape in a field whose edits take effect when the user is done with them (Return, leaving
/// the field): while the field holds an edit not yet committed (it is modified), Escape is the
/// field's own and drops the edit, putting the field's value back, ahead of the window's use of
/// Escape (going back); with nothing to drop, Escape goes to the window as before. The guard
/// lives as the field's child. Main thread only.
class EditEscape : public QObject {
    Q_OBJECT

public:
    /// Gives `field` this Escape; `shown` tells the text of the field's value, put back with
    /// the field no longer modified. The field's owner clears the modified flag when it commits.
    static void guard(QLineEdit* field, std::function<QString()> shown);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    EditEscape(QLineEdit* field, std::function<QString()> shown);

    QLineEdit* field_;
    std::function<QString()> shown_;
};

} // namespace veltoria
