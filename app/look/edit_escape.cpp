#include "app/look/edit_escape.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>

#include <utility>

namespace veltoria {

void EditEscape::guard(QLineEdit* field, std::function<QString()> shown) {
    field->installEventFilter(new EditEscape(field, std::move(shown)));
}

EditEscape::EditEscape(QLineEdit* field, std::function<QString()> shown)
    : QObject(field), field_(field), shown_(std::move(shown)) {
}

bool EditEscape::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (watched != field_ || (type != QEvent::ShortcutOverride && type != QEvent::KeyPress)) {
        return false;
    }
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() != Qt::Key_Escape || key->modifiers() != Qt::NoModifier ||
        !field_->isModified()) {
        return false;
    }
    // Claimed before shortcuts are looked up, so that the window's Escape does not take it;
    // the press itself then comes to the field.
    event->accept();
    if (type == QEvent::KeyPress) {
        field_->setText(shown_());
        field_->setModified(false);
    }
    return true;
}

} // namespace veltoria
