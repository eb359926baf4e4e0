/*
 * A card offering a way into the instrument screen: a bold title and a wrapped description stacked
 * on the left, with one button on the right. Clicking the button only sets the instrument's show
 * flag; whichever view watches that flag does the switching.
 */
#include "app/instrument/instrument_entry_card.h"

#include "app/look/capsule_button.h"
#include "app/look/color.h"
#include "app/look/typography.h"
#include "app/model/app_instrument.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace veltoria {

InstrumentEntryCard::InstrumentEntryCard(AppInstrument& instrument, QWidget* parent)
    : Card(parent),
      description_(Typography::label(
          QStringLiteral("Strike the sensor on a stick or a string in 8 directions to play a "
                         "handpan scale; tilt for more notes. Feedback and settings on one "
                         "screen."),
          TextStyle::callout, Color::secondary())),
      open_(new SecondaryButton(QStringLiteral("Open instrument view"))) {
    auto* row = new QHBoxLayout;
    row->setSpacing(14);
    auto* words = new QVBoxLayout;
    words->setSpacing(4);
    QLabel* title =
        Typography::label(QStringLiteral("Handpan instrument (prototype)"), TextStyle::headline);
    words->addWidget(title);
    words->addWidget(description_);
    // The words take the width the button leaves and wrap; the button keeps its size.
    row->addLayout(words, 1);
    row->addWidget(open_, 0, Qt::AlignVCenter);
    addLayout(row);
    // The lambda holds `instrument` by reference, so that AppInstrument must outlive this card and
    // its button.
    connect(open_, &QPushButton::clicked, this,
            [&instrument] { instrument.setShowInstrument(true); });
}

} // namespace veltoria
