/*
 * Builds the application's dark palette and the helpers that apply it. `stagePalette` builds a
 * fresh palette on each call. `useStagePalette` installs it for the whole application, while
 * `veltoriaStage` installs it on one root widget, where children inherit it. `veltoriaGround` and
 * `setForeground` each copy the widget's current palette and change only some roles, so the other
 * inherited colours stay as they were.
 */
#include "app/look/veltoria_stage.h"

#include "app/look/color.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QWidget>

namespace veltoria {

QPalette stagePalette() {
    using V = Color::Veltoria;
    QPalette palette;
    // All three groups get the same colours except two: disabled text is ash, and the disabled
    // highlight is the unavailable colour.
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        const bool disabled = group == QPalette::Disabled;
        const QColor& text = disabled ? V::ash() : V::warmWhite();
        palette.setColor(group, QPalette::Window, V::black());
        palette.setColor(group, QPalette::WindowText, text);
        palette.setColor(group, QPalette::Base, V::graphite());
        palette.setColor(group, QPalette::AlternateBase, V::graphite().lighter(115));
        palette.setColor(group, QPalette::Text, text);
        palette.setColor(group, QPalette::Button, V::graphite());
        palette.setColor(group, QPalette::ButtonText, text);
        palette.setColor(group, QPalette::BrightText, V::warmWhite());
        palette.setColor(group, QPalette::PlaceholderText, V::ash());
        palette.setColor(group, QPalette::ToolTipBase, V::graphite());
        palette.setColor(group, QPalette::ToolTipText, V::warmWhite());
        palette.setColor(group, QPalette::Highlight, disabled ? V::unavailable() : V::signal());
        palette.setColor(group, QPalette::HighlightedText, V::black());
        palette.setColor(group, QPalette::Link, V::signal());
        palette.setColor(group, QPalette::LinkVisited, V::signal());
        // The bevel shades the widget style draws frames and grooves with.
        palette.setColor(group, QPalette::Light, V::unavailable().lighter(130));
        palette.setColor(group, QPalette::Midlight, V::unavailable());
        palette.setColor(group, QPalette::Mid, V::unavailable().darker(130));
        palette.setColor(group, QPalette::Dark, V::graphite().darker(150));
        palette.setColor(group, QPalette::Shadow, V::black());
    }
    return palette;
}

void useStagePalette() {
    QApplication::setPalette(stagePalette());
}

void veltoriaStage(QWidget* root) {
    root->setPalette(stagePalette());
    // Without the Window role and auto-fill, the root would leave its background unpainted and the
    // black would not show behind it.
    root->setBackgroundRole(QPalette::Window);
    root->setAutoFillBackground(true);
}

namespace {

// Starts from the widget's current palette and changes only Window, so text colours inherited from
// the stage stay in place.
void fillBlack(QWidget* widget) {
    QPalette palette = widget->palette();
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setColor(group, QPalette::Window, Color::Veltoria::black());
    }
    widget->setPalette(palette);
    widget->setBackgroundRole(QPalette::Window);
    widget->setAutoFillBackground(true);
}

} // namespace

void veltoriaGround(QWidget* view) {
    fillBlack(view);
    auto* area = qobject_cast<QAbstractScrollArea*>(view);
    if (area == nullptr) {
        return;
    }
    area->setFrameShape(QFrame::NoFrame);
    // Lists paint their viewport in the input-field colour; the page shows the stage instead.
    fillBlack(area->viewport());
}

void setForeground(QWidget* widget, const QColor& color) {
    QPalette palette = widget->palette();
    // Only Active and Inactive change; the Disabled group keeps the ash that `stagePalette` gives
    // disabled text.
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        palette.setColor(QPalette::Active, role, color);
        palette.setColor(QPalette::Inactive, role, color);
    }
    widget->setPalette(palette);
}

} // namespace veltoria
