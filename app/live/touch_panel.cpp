/*
 * Two widgets. `TouchStrip` paints a tinted rounded bar with one circle for each dot that
 * `SensorPanelTexts::dots` computes from the touches and the width. `TouchPanel` stacks a title
 * over five parts and lets the content's kind decide which are shown. `setFrame` turns a frame, or
 * none, into `SensorPanelTexts::Touch` and returns early when it is unchanged. Otherwise it sets
 * visibility, fills the visible part's text and hands the touches to the strip. The constructor
 * calls it with no frame.
 */
#include "app/live/touch_panel.h"

#include "app/live/panel_parts.h"
#include "app/look/color.h"
#include "app/look/icon_label.h"
#include "app/look/typography.h"
#include "app/look/veltoria_stage.h"
#include "app/look/widget_sync.h"

#include <QLabel>
#include <QPainter>

namespace veltoria {

using Kind = SensorPanelTexts::Touch::Kind;

TouchStrip::TouchStrip(QWidget* parent) : QWidget(parent) {
    setFixedHeight(stripHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void TouchStrip::setTouches(const TouchList& touches) {
    // An equal list costs no repaint, so a frame without new contacts draws nothing.
    if (touches_ != touches) {
        touches_ = touches;
        update();
    }
}

void TouchStrip::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    QColor bar = Color::secondary();
    // The bar takes 15% of the secondary colour's alpha.
    bar.setAlphaF(bar.alphaF() * 0.15f);
    painter.setBrush(bar);
    painter.drawRoundedRect(QRectF(rect()), 6, 6);
    // Every dot is centred on the bar's vertical middle.
    const double middle = height() / 2.0;
    for (const SensorPanelTexts::Dot& dot : SensorPanelTexts::dots(touches_, width())) {
        QColor fill = Color::Veltoria::signal();
        // Each dot's own opacity replaces the signal colour's alpha.
        fill.setAlphaF(static_cast<float>(dot.opacity));
        painter.setBrush(fill);
        const double radius = dot.diameter / 2;
        painter.drawEllipse(QPointF(dot.x, middle), radius, radius);
    }
}

TouchPanel::TouchPanel(QWidget* parent)
    : QWidget(parent), noData_(Typography::label({}, TextStyle::body, Color::secondary())),
      strip_(new TouchStrip), touchLine_(Typography::label({}, TextStyle::callout)),
      notDetected_(new IconLabel(QStringLiteral("questionmark.circle"), {})),
      notDetectedNote_(Typography::label(QString::fromUtf8(SensorPanelTexts::notDetectedNote),
                                         TextStyle::caption, Color::secondary())) {
    QVBoxLayout* column = panelColumn(this, 8);
    column->addWidget(panelTitle(QStringLiteral("Linear sensor")));
    noData_->setObjectName(QStringLiteral("noData"));
    strip_->setObjectName(QStringLiteral("strip"));
    touchLine_->setObjectName(QStringLiteral("touchLine"));
    notDetected_->setObjectName(QStringLiteral("notDetected"));
    notDetected_->setColor(Color::Veltoria::amber());
    notDetectedNote_->setObjectName(QStringLiteral("notDetectedNote"));
    // All five parts sit in one column; only visibility decides which appear.
    for (QWidget* part : {static_cast<QWidget*>(noData_), static_cast<QWidget*>(strip_),
                          static_cast<QWidget*>(touchLine_), static_cast<QWidget*>(notDetected_),
                          static_cast<QWidget*>(notDetectedNote_)}) {
        column->addWidget(part);
    }
    setFrame(std::nullopt);
}

void TouchPanel::setFrame(const std::optional<TelemetryFrame>& frame) {
    SensorPanelTexts::Touch content = SensorPanelTexts::touch(frame);
    if (content == content_) {
        return;
    }
    content_ = std::move(content);
    const QString text = QString::fromStdString(content_.text);
    // The strip shows with its line of text and the icon with its note, each pair only for its
    // kind.
    syncShown(noData_, content_.kind == Kind::noData);
    syncShown(strip_, content_.kind == Kind::strip);
    syncShown(touchLine_, content_.kind == Kind::strip);
    syncShown(notDetected_, content_.kind == Kind::notDetected);
    syncShown(notDetectedNote_, content_.kind == Kind::notDetected);
    switch (content_.kind) {
    case Kind::noData:
        syncText(noData_, text);
        break;
    case Kind::strip:
        syncText(touchLine_, text);
        // The colour is set only when quiet flips, so frames with the same quietness never restyle
        // the label: quiet text is secondary, other text warm white.
        if (quietLine_ != content_.quiet) {
            quietLine_ = content_.quiet;
            setForeground(touchLine_,
                          quietLine_ ? Color::secondary() : Color::Veltoria::warmWhite());
        }
        strip_->setTouches(content_.touches);
        break;
    case Kind::notDetected:
        notDetected_->setText(text);
        break;
    }
    // As one accessibility element, the panel's name is the content's summary.
    setAccessibleName(QString::fromStdString(content_.accessibilityLabel));
}

} // namespace veltoria
