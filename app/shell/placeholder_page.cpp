/*
 * Shows the page's title as a semibold title3 heading, with the coming-later line in secondary
 * callout text below it, in one untitled section.
 */
#include "app/shell/placeholder_page.h"

#include "app/look/color.h"
#include "app/look/typography.h"

#include <QLabel>

namespace veltoria {

PlaceholderPage::PlaceholderPage(const QString& title, QWidget* parent) : GroupedForm(parent) {
    setWindowTitle(title);
    Card* card = addSection();
    QLabel* heading = Typography::label(title, TextStyle::title3);
    heading->setFont(Typography::semibold(TextStyle::title3));
    card->addWidget(heading);
    card->addWidget(Typography::label(comingLater(), TextStyle::callout, Color::secondary()));
}

} // namespace veltoria
