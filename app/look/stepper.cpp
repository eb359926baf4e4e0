#include "app/look/stepper.h"

#include "app/look/focus_ring.h"
#include "app/look/widget_sync.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QToolButton>

#include <algorithm>

namespace veltoria {

namespace {

// Room around the buttons, part of the focus ring's.
constexpr int ringMargin = 2;
constexpr qreal ringRadius = 3;

QToolButton* stepButton(const QString& text, const QString& name) {
    auto* button = new QToolButton;
    button->setText(text);
    button->setAccessibleName(name);
    button->setFixedWidth(26);
    return button;
}

} // namespace

Stepper::Stepper(int low, int high, int step, QWidget* parent)
    : QWidget(parent), low_(low), high_(high), step_(step), value_(low),
      down_(stepButton(QStringLiteral("−"), QStringLiteral("Decrease"))),
      up_(stepButton(QStringLiteral("+"), QStringLiteral("Increase"))) {
    // One stop in the Tab order for the pair; a click on either button focuses the stepper,
    // so that the keys work after the mouse too.
    setFocusPolicy(Qt::StrongFocus);
    for (QToolButton* button : {down_, up_}) {
        button->setFocusPolicy(Qt::NoFocus);
        connect(button, &QToolButton::pressed, this, [this] { setFocus(Qt::MouseFocusReason); });
    }
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(ringMargin, ringMargin, ringMargin, ringMargin);
    layout->setSpacing(2);
    layout->addWidget(down_);
    layout->addWidget(up_);
    connect(down_, &QToolButton::clicked, this, [this] { press(-1); });
    connect(up_, &QToolButton::clicked, this, [this] { press(+1); });
    setValue(low);
    // Round the pair of buttons.
    FocusRing::install(this, [this] {
        return FocusRing::Outline{
            QRectF(rect()).adjusted(ringMargin, ringMargin, -ringMargin, -ringMargin), ringRadius};
    });
}

void Stepper::setValue(int value) {
    value_ = value;
    syncEnabled(down_, value_ > low_);
    syncEnabled(up_, value_ < high_);
}

void Stepper::press(long long steps) {
    ask(static_cast<long long>(value_) + steps * step_);
}

void Stepper::ask(long long value) {
    const int next = static_cast<int>(std::clamp<long long>(value, low_, high_));
    if (next == value_) {
        return; // at the end of the range already
    }
    // Shown at once, so that keys pressed before the owner answers add up.
    setValue(next);
    emit stepped(next);
}

void Stepper::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Right:
    case Qt::Key_Plus:
        press(+1);
        break;
    case Qt::Key_Down:
    case Qt::Key_Left:
    case Qt::Key_Minus:
        press(-1);
        break;
    case Qt::Key_PageUp:
        press(+pageSteps);
        break;
    case Qt::Key_PageDown:
        press(-pageSteps);
        break;
    case Qt::Key_Home:
        ask(low_);
        break;
    case Qt::Key_End:
        ask(high_);
        break;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
}

} // namespace veltoria
