#include "app/look/navigation_bar.h"

#include "app/look/color.h"
#include "app/look/column_page.h"
#include "app/look/elided_label.h"
#include "app/look/icon_library.h"
#include "app/look/link_button.h"
#include "app/look/typography.h"
#include "app/look/veltoria_stage.h"
#include "app/look/window_shortcut.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QCoreApplication>
#include <QGridLayout>
#include <QLineEdit>
#include <QMargins>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QShortcut>
#include <QTextEdit>
#include <QToolButton>

#include <algorithm>

namespace veltoria {

namespace {

// Whether `widget` is a field the user types into, where Backspace deletes text.
bool takesText(const QWidget* widget) {
    if (const auto* line = qobject_cast<const QLineEdit*>(widget)) {
        return !line->isReadOnly();
    }
    if (const auto* text = qobject_cast<const QPlainTextEdit*>(widget)) {
        return !text->isReadOnly();
    }
    if (const auto* rich = qobject_cast<const QTextEdit*>(widget)) {
        return !rich->isReadOnly();
    }
    return qobject_cast<const QAbstractSpinBox*>(widget) != nullptr;
}

} // namespace

NavigationBar::NavigationBar(QWidget* parent)
    : QWidget(parent), back_(new LinkButton),
      title_(new ElidedLabel(QString(), TextStyle::headline)) {
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(ColumnPage::padding, 8, ColumnPage::padding, 4);
    // Equal side columns keep the title centred whatever the back button's width.
    layout->setColumnStretch(0, 1);
    layout->setColumnStretch(2, 1);
    back_->setObjectName(QStringLiteral("back"));
    back_->setIcon(
        IconLibrary::templateIcon(QStringLiteral("arrow.left"), Color::Veltoria::signal()));
    setForeground(back_, Color::Veltoria::signal());
    connect(back_, &QToolButton::clicked, this, &NavigationBar::backRequested);
    back_->setElidesText(true);
    QSizePolicy backPolicy = back_->sizePolicy();
    backPolicy.setRetainSizeWhenHidden(true);
    back_->setSizePolicy(backPolicy);
    back_->hide();
    layout->addWidget(back_, 0, 0, Qt::AlignLeft | Qt::AlignVCenter);
    for (const QKeySequence& keys : backKeys(QKeySequence::keyBindings(QKeySequence::Back))) {
        addBackKey(keys);
    }
    // The mouse's back button, anywhere in the window.
    QCoreApplication::instance()->installEventFilter(this);
    layout->addWidget(title_, 0, 1, Qt::AlignCenter);
}

QToolButton* NavigationBar::backButton() const {
    return back_;
}

QString NavigationBar::title() const {
    return title_->text();
}

QList<QKeySequence> NavigationBar::backKeys(const QList<QKeySequence>& desktop) {
    // The keyboard's Back key and Alt+Left go back on every desktop, whether or not its theme
    // lists them (without one, X lists only Alt+Left).
    return WindowShortcut::withDesktopKeys(
        {QKeySequence(Qt::Key_Escape), QKeySequence(Qt::Key_Backspace),
         QKeySequence(Qt::ALT | Qt::Key_Left), QKeySequence(Qt::Key_Back)},
        desktop);
}

void NavigationBar::addBackKey(const QKeySequence& keys) {
    // For the whole window while the bar is on screen (a hidden tab's bar is not), and only
    // away from the root, so that these keys keep their other uses there.
    QShortcut* shortcut = WindowShortcut::make(keys, this);
    shortcut->setEnabled(false);
    connect(shortcut, &QShortcut::activated, this, [this, keys] {
        // A text field keeps Backspace for itself; the check covers fields that do not claim
        // the key before shortcuts see it.
        if (keys == QKeySequence(Qt::Key_Backspace) && takesText(QApplication::focusWidget())) {
            return;
        }
        emit backRequested();
    });
    shortcuts_.push_back(shortcut);
}

bool NavigationBar::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if ((type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick) ||
        static_cast<QMouseEvent*>(event)->button() != Qt::BackButton) {
        return false;
    }
    // Only a press in this bar's window, while the bar is on screen away from the root; a
    // popup is a window of its own and keeps its presses.
    const auto* widget = qobject_cast<QWidget*>(watched);
    if (widget == nullptr || widget->window() != window() || !back_->isVisible()) {
        return false;
    }
    emit backRequested();
    return true;
}

void NavigationBar::setPage(const QString& title, const std::optional<QString>& back) {
    title_->setText(title);
    back_->setVisible(back.has_value());
    for (QShortcut* shortcut : shortcuts_) {
        shortcut->setEnabled(back.has_value());
    }
    if (back) {
        back_->setText(*back);
    }
    fitTitle();
}

void NavigationBar::fitTitle() {
    // The back button takes at most a third of the bar, and the title what the button leaves
    // on both sides of the middle, so that the title stays centred.
    const QMargins margins = layout()->contentsMargins();
    const int room = width() - margins.left() - margins.right();
    const int spacing = std::max(0, static_cast<QGridLayout*>(layout())->horizontalSpacing());
    back_->setMaximumWidth(std::max(room / 3, back_->minimumSizeHint().width()));
    const int side = std::min(back_->sizeHint().width(), back_->maximumWidth()) + spacing;
    title_->setMaximumWidth(std::max(room - 2 * side, title_->minimumSizeHint().width()));
}

QSize NavigationBar::minimumSizeHint() const {
    // The margins of the moment grow with the bar's width (see resizeEvent).
    const QMargins now = layout()->contentsMargins();
    const QSize least = QWidget::minimumSizeHint();
    return {least.width() - now.left() - now.right() + 2 * ColumnPage::padding, least.height()};
}

void NavigationBar::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const int side = ColumnPage::sideMargin(width());
    layout()->setContentsMargins(side, 8, side, 4);
    fitTitle();
}

} // namespace veltoria
