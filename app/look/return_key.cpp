#include "app/look/return_key.h"

#include <QAbstractButton>
#include <QEvent>
#include <QKeyEvent>

#include <utility>

namespace veltoria::ReturnKey {

namespace {

constexpr char presserName[] = "veltoria-return-key";

bool isReturn(const QKeyEvent& key) {
    return key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter;
}

// A plain Return, or Enter, which comes with the keypad's modifier.
bool isPlainReturn(const QKeyEvent& key) {
    return isReturn(key) && (key.modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

// Claims Return for its button before the window's shortcuts are looked up, then presses the
// button as Space does: down while the key is, clicked when it is let go, a repeat of the held
// key doing nothing. Clicked on the press, a held key's repeats would reach whatever the click
// opened, such as a dialog's default button.
class Presser : public QObject {
public:
    explicit Presser(QAbstractButton* button) : QObject(button), button_(button) {
        setObjectName(QLatin1String(presserName));
        button->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (type != QEvent::ShortcutOverride && type != QEvent::KeyPress &&
            type != QEvent::KeyRelease) {
            return false;
        }
        auto* key = static_cast<QKeyEvent*>(event);
        // Let go as Space is, whatever modifier went down meanwhile.
        if (type == QEvent::KeyRelease ? !isReturn(*key) : !isPlainReturn(*key)) {
            return false;
        }
        key->accept();
        if (key->isAutoRepeat()) {
            return true;
        }
        if (type == QEvent::KeyPress) {
            // Also a repeat that comes unmarked, as a further press while the key is down: it
            // only keeps the button down.
            button_->setDown(true);
            pressed_ = true;
        } else if (type == QEvent::KeyRelease && std::exchange(pressed_, false) &&
                   button_->isDown()) {
            // Not down any more when the focus left it meanwhile: then nothing is clicked.
            // Drawn up again first, as Space leaves it: the click alone does not repaint it.
            button_->setDown(false);
            button_->click(); // may close the page holding the button: nothing follows
        }
        return true;
    }

private:
    QAbstractButton* button_;
    /// Return went down on the button, and has not come up yet.
    bool pressed_ = false;
};

} // namespace

void install(QAbstractButton* button) {
    if (button->findChild<QObject*>(QLatin1String(presserName), Qt::FindDirectChildrenOnly) ==
        nullptr) {
        new Presser(button);
    }
}

} // namespace veltoria::ReturnKey
