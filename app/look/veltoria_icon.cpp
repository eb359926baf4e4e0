/*
 * Widgets that draw an icon or the app's mark as a tinted template pixmap centred in a fixed
 * square, and a header row pairing the mark with a title and a subtitle. Icon names get a prefix
 * before the icon library is asked, and the tint follows the icon state: rest, hover, active or
 * unavailable. Each setter stores its value and schedules a repaint; paintEvent fetches the pixmap
 * anew at the widget's device pixel ratio, so it stays sharp on a dense screen.
 */
#include "app/look/veltoria_icon.h"

#include "app/look/color.h"
#include "app/look/icon_library.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace veltoria {

namespace {

const QString kIconPrefix = QStringLiteral("icon-");
const QString kMark = QStringLiteral("rhodonea-glyph");

void drawCentred(QWidget* widget, const QPixmap& pixmap) {
    if (pixmap.isNull()) {
        return;
    }
    QPainter painter(widget);
    // Centred in logical pixels: a 48-pixel pixmap at ratio 2 is 24 wide, so in a 24-pixel widget
    // it starts at 0, 0.
    const QSizeF logical = pixmap.deviceIndependentSize();
    const QPointF origin((widget->width() - logical.width()) / 2,
                         (widget->height() - logical.height()) / 2);
    painter.drawPixmap(origin, pixmap);
}

} // namespace

VeltoriaIcon::VeltoriaIcon(QString name, VeltoriaIconState state, int size, QWidget* parent)
    : QWidget(parent), name_(std::move(name)), state_(state), size_(size) {
    setFixedSize(size_, size_);
}

void VeltoriaIcon::setName(const QString& name) {
    name_ = name;
    update();
}

void VeltoriaIcon::setState(VeltoriaIconState state) {
    state_ = state;
    update();
}

void VeltoriaIcon::setIconSize(int size) {
    size_ = size;
    // The widget stays a square of the icon size, the same size the pixmap is asked for.
    setFixedSize(size_, size_);
    update();
}

const QColor& VeltoriaIcon::tint(VeltoriaIconState state) {
    switch (state) {
    case VeltoriaIconState::rest:
        return Color::Veltoria::ashLight();
    case VeltoriaIconState::hover:
        return Color::Veltoria::warmWhite();
    case VeltoriaIconState::active:
        return Color::Veltoria::signal();
    case VeltoriaIconState::unavailable:
        return Color::Veltoria::unavailable();
    }
    // Reached only by a value outside the listed states.
    return Color::Veltoria::ashLight();
}

QIcon VeltoriaIcon::icon(const QString& name, VeltoriaIconState state) {
    return IconLibrary::templateIcon(kIconPrefix + name, tint(state));
}

QPixmap VeltoriaIcon::pixmap(const QString& name, VeltoriaIconState state, int size,
                             qreal devicePixelRatio) {
    return IconLibrary::templatePixmap(kIconPrefix + name, tint(state), size, devicePixelRatio);
}

void VeltoriaIcon::paintEvent(QPaintEvent*) {
    drawCentred(this, pixmap(name_, state_, size_, devicePixelRatioF()));
}

VeltoriaMark::VeltoriaMark(int size, QWidget* parent) : QWidget(parent), size_(size) {
    setFixedSize(size_, size_);
}

void VeltoriaMark::setMarkSize(int size) {
    size_ = size;
    setFixedSize(size_, size_);
    update();
}

void VeltoriaMark::paintEvent(QPaintEvent*) {
    drawCentred(this, IconLibrary::templatePixmap(kMark, Color::Veltoria::signal(), size_,
                                                  devicePixelRatioF()));
}

QWidget* markHeader(int markSize, TextStyle titleStyle, int lineSpacing, QWidget* subtitle) {
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(14);
    layout->addWidget(new VeltoriaMark(markSize), 0, Qt::AlignVCenter);
    auto* names = new QVBoxLayout;
    names->setSpacing(lineSpacing);
    QLabel* title = Typography::label(QStringLiteral("Veltoria"), titleStyle);
    // The label comes in the style's default weight; the title is set semibold over it.
    title->setFont(Typography::semibold(titleStyle));
    names->addWidget(title);
    names->addWidget(subtitle);
    // The subtitle goes in under the title and becomes part of the row; the column takes the row's
    // spare width.
    layout->addLayout(names, 1);
    row->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    return row;
}

} // namespace veltoria
