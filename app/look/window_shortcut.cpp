#include "app/look/window_shortcut.h"

#include <QApplication>
#include <QEvent>
#include <QKeySequence>
#include <QShortcut>
#include <QWidget>

namespace veltoria::WindowShortcut {

namespace {

constexpr char guardName[] = "veltoria-popup-keys";

// Claims every key pressed while a popup is open for that popup, before any shortcut is
// looked up. The popup still sees and handles the key as before; only the shortcuts are
// skipped, which could otherwise match once the popup has closed in answer to the key.
class PopupKeys : public QObject {
public:
    explicit PopupKeys(QObject* application) : QObject(application) {
        setObjectName(QLatin1String(guardName));
        application->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::ShortcutOverride &&
            QApplication::activePopupWidget() != nullptr) {
            event->accept();
        }
        return false;
    }
};

void guardPopups() {
    QCoreApplication* application = QCoreApplication::instance();
    if (application->findChild<QObject*>(QLatin1String(guardName), Qt::FindDirectChildrenOnly) ==
        nullptr) {
        new PopupKeys(application);
    }
}

} // namespace

QShortcut* make(const QKeySequence& keys, QWidget* owner) {
    guardPopups();
    auto* shortcut = new QShortcut(keys, owner);
    shortcut->setContext(Qt::WindowShortcut);
    return shortcut;
}

QList<QKeySequence> withDesktopKeys(QList<QKeySequence> always,
                                    const QList<QKeySequence>& desktop) {
    for (const QKeySequence& more : desktop) {
        if (!more.isEmpty() && !always.contains(more)) {
            always << more;
        }
    }
    return always;
}

} // namespace veltoria::WindowShortcut
