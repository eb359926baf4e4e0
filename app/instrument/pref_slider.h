#pragma once

#include "kit/instrument/instrument_prefs.h"

#include <QString>
#include <QWidget>

#include <functional>

class QLabel;
class QSlider;

namespace veltoria {

/// One slider of the instrument controls: its label and the display text of the value above
/// the platform's slider, over a range in steps. It shows one real-valued field of the
/// instrument preferences and hands every value the user moves it to, a whole number of steps
/// above the lower end, to `write`; it keeps no value of its own.
class PrefSlider : public QWidget {
    Q_OBJECT

public:
    /// What the slider shows and how.
    struct Spec {
        QString label;
        double low = 0;
        double high = 1;
        double step = 0.1;
        /// The field it shows.
        std::function<double(const InstrumentPrefs&)> read;
        /// Writes a value into the preferences.
        std::function<void(InstrumentPrefs&, double)> write;
        /// The display text of a value, such as "0.60 g".
        std::function<QString(double)> text;
    };

    /// `change` applies a write to the preferences where they are held.
    PrefSlider(Spec spec, std::function<void(const std::function<void(InstrumentPrefs&)>&)> change,
               QWidget* parent = nullptr);

    /// Shows the field of `prefs` without writing anything back. Main thread only.
    void refresh(const InstrumentPrefs& prefs);

    const QString& label() const { return spec_.label; }
    QLabel* valueText() const { return value_; }
    QSlider* slider() const { return slider_; }
    /// The value at slider position `position` (steps above the lower end).
    double valueAt(int position) const;

private:
    Spec spec_;
    std::function<void(const std::function<void(InstrumentPrefs&)>&)> change_;
    QLabel* value_;
    QSlider* slider_;
};

} // namespace veltoria
