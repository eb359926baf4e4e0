#include "app/look/return_key.h"

#include <QAbstractButton>
#include <QEvent>
#include <QKeyEvent>

namespace veltoria::ReturnKey {

namespace {

constexpr char presserName[] = "veltoria-return-key";

// A plain Return, or Enter, which comes with the keypad's modifier.
bool isReturn(const QKeyEvent& key) {
    const bool returnKey = key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter;
    return returnKey && (key.modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

// Claims Return for its button before the window's shortcuts are looked up, then clicks the
// button when the key arrives.
class Presser : public QObject {
public:
    explicit Presser(QAbstractButton* button) : QObject(button), button_(button) {
        setObjectName(QLatin1String(presserName));
        button->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (type != QEvent::ShortcutOverride && type != QEvent::KeyPress) {
            return false;
        }
        auto* key = static_cast<QKeyEvent*>(event);
        if (!isReturn(*key)) {
            return false;
        }
        key->accept();
        if (type == QEvent::KeyPress && !key->isAutoRepeat()) {
            button_->click(); // may close the page holding the button: nothing follows
        }
        return true;
    }

private:
    QAbstractButton* button_;
};

} // namespace

void install(QAbstractButton* button) {
    if (button->findChild<QObject*>(QLatin1String(presserName), Qt::FindDirectChildrenOnly) ==
        nullptr) {
        new Presser(button);
    }
}

} // namespace veltoria::ReturnKey
