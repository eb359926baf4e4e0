/*
 * Builds message boxes that swap the style's icon for a tinted symbol from the icon library and
 * the style's buttons for capsule buttons. make() returns an unopened box with no buttons, so the
 * caller adds them with addButton() before showing it.
 */
#include "app/look/alert_box.h"

#include "app/look/capsule_button.h"
#include "app/look/color.h"
#include "app/look/icon_library.h"
#include "app/look/typography.h"

#include <QFontMetrics>

namespace veltoria::AlertBox {

namespace {

// The symbol's side: two lines of the box's text, as the style's own icons stand.
int symbolSide() {
    return 2 * QFontMetrics(Typography::font(TextStyle::body)).height();
}

} // namespace

QMessageBox* make(QWidget* parent, Symbol symbol, const QString& title, const QString& text) {
    auto* box = new QMessageBox(parent);
    box->setWindowTitle(title);
    box->setTextFormat(Qt::PlainText);
    box->setText(text);
    const bool warning = symbol == Symbol::warning;
    // The warning symbol is drawn in amber and the question symbol in light ash, at the box's
    // device pixel ratio.
    box->setIconPixmap(IconLibrary::templatePixmap(
        warning ? QStringLiteral("exclamationmark.triangle")
                : QStringLiteral("questionmark.circle"),
        warning ? Color::Veltoria::amber() : Color::Veltoria::ashLight(), symbolSide(),
        box->devicePixelRatioF()));
    return box;
}

QPushButton* addButton(QMessageBox* box, const QString& text, QMessageBox::ButtonRole role) {
    // Accept and Yes get the primary capsule; every other role, destructive included, gets the
    // secondary one, and only the destructive role turns its label red.
    const bool accepts = role == QMessageBox::AcceptRole || role == QMessageBox::YesRole;
    CapsuleButton* button =
        accepts ? static_cast<CapsuleButton*>(new PrimaryButton(text)) : new SecondaryButton(text);
    button->setDestructive(role == QMessageBox::DestructiveRole);
    box->addButton(button, role);
    return button;
}

} // namespace veltoria::AlertBox
