#pragma once

#include "app/look/card.h"

class QLabel;
class QPushButton;

namespace veltoria {

class AppInstrument;

/// The way into the application's own instrument on the Presets tab: the feature's name, one
/// sentence on what it does, and a button that asks the Presets tab to show the instrument
/// screen. It keeps no state of its own.
class InstrumentEntryCard : public Card {
    Q_OBJECT

public:
    explicit InstrumentEntryCard(AppInstrument& instrument, QWidget* parent = nullptr);

    QLabel* description() const { return description_; }
    QPushButton* openButton() const { return open_; }

private:
    QLabel* description_;
    QPushButton* open_;
};

} // namespace veltoria
