#include "app/look/stepper.h"

#include "app/look/widget_sync.h"

#include <QHBoxLayout>
#include <QToolButton>

#include <algorithm>

namespace veltoria {

namespace {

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
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(down_);
    layout->addWidget(up_);
    connect(down_, &QToolButton::clicked, this, [this] { press(-1); });
    connect(up_, &QToolButton::clicked, this, [this] { press(+1); });
    setValue(low);
}

void Stepper::setValue(int value) {
    value_ = value;
    syncEnabled(down_, value_ > low_);
    syncEnabled(up_, value_ < high_);
}

void Stepper::press(int direction) {
    const long long next = static_cast<long long>(value_) + direction * step_;
    emit stepped(static_cast<int>(std::clamp<long long>(next, low_, high_)));
}

} // namespace veltoria
