#include "app/instrument/pref_slider.h"

#include "app/look/color.h"
#include "app/look/focus_ring.h"
#include "app/look/typography.h"
#include "app/look/wheel_guard.h"
#include "app/look/widget_sync.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace veltoria {

namespace {

// The corners of the ring round the handle, about those of the style's own handle.
constexpr double handleRadius = 3;

// The platform's slider with the focus ring round its handle, where the arrow keys act; the
// ring goes with the handle whenever the value changes, from the user or from a refresh.
class RingedSlider : public QSlider {
public:
    RingedSlider() : QSlider(Qt::Horizontal) {
        FocusRing::install(this, [this] {
            return FocusRing::Outline{QRectF(handle()), handleRadius};
        });
    }

protected:
    void sliderChange(SliderChange change) override {
        QSlider::sliderChange(change);
        FocusRing::follow(this);
    }

private:
    QRect handle() const {
        QStyleOptionSlider option;
        initStyleOption(&option);
        return style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
    }
};

} // namespace

PrefSlider::PrefSlider(Spec spec,
                       std::function<void(const std::function<void(InstrumentPrefs&)>&)> change,
                       QWidget* parent)
    : QWidget(parent), spec_(std::move(spec)), change_(std::move(change)),
      value_(Typography::label(QString(), TextStyle::callout, Color::Veltoria::ashLight())),
      slider_(new RingedSlider) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    auto* heading = new QHBoxLayout;
    QLabel* title = Typography::label(spec_.label, TextStyle::callout);
    title->setWordWrap(false);
    heading->addWidget(title);
    heading->addStretch(1);
    value_->setFont(Typography::monospaced(TextStyle::callout));
    value_->setWordWrap(false);
    heading->addWidget(value_);
    column->addLayout(heading);

    slider_->setRange(0, static_cast<int>(std::lround((spec_.high - spec_.low) / spec_.step)));
    slider_->setAccessibleName(spec_.label);
    WheelGuard::guard(slider_);
    QPalette tint = slider_->palette();
    tint.setColor(QPalette::Highlight, Color::Veltoria::ashLight());
    slider_->setPalette(tint);
    column->addWidget(slider_);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    // Every value the user moves it through is written; a refresh moves it with signals
    // blocked.
    connect(slider_, &QSlider::valueChanged, this, [this](int position) {
        const double value = valueAt(position);
        change_([this, value](InstrumentPrefs& prefs) { spec_.write(prefs, value); });
    });
}

double PrefSlider::valueAt(int position) const {
    return spec_.low + position * spec_.step;
}

void PrefSlider::refresh(const InstrumentPrefs& prefs) {
    const double value = spec_.read(prefs);
    syncText(value_, spec_.text(value));
    const double steps = std::round((value - spec_.low) / spec_.step);
    const int position = std::isfinite(steps)
                             ? static_cast<int>(std::clamp(steps, 0.0, double(slider_->maximum())))
                             : 0;
    if (slider_->value() != position) {
        const QSignalBlocker quiet(slider_);
        slider_->setValue(position);
    }
}

} // namespace veltoria
