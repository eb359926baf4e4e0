/*
 * A framed banner that reads its state from a `DeviceLink`. `inputs` gathers the session, pause,
 * rate and clock values, and `StatusBannerInfo::make` turns them into a title, detail, tone and
 * symbol. `refresh` applies the result only when it differs from what is shown. The tone picks
 * both the symbol's pixmap and the rounded tint painted behind the children. The owner calls
 * `refresh` whenever the link changes; the constructor calls it once so the banner starts filled.
 */
#include "app/live/status_banner.h"

#include "app/live/live_colors.h"
#include "app/live/tick_label.h"
#include "app/look/capsule_button.h"
#include "app/look/color.h"
#include "app/look/icon_library.h"
#include "app/look/typography.h"
#include "app/look/veltoria_stage.h"
#include "app/look/widget_sync.h"
#include "app/model/device_link.h"
#include "kit/live/line_chart_plot.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace veltoria {

StatusBanner::StatusBanner(DeviceLink& link, QWidget* parent)
    : QFrame(parent), link_(link), symbol_(new QLabel),
      title_(Typography::label({}, TextStyle::headline)), detail_(new TickLabel),
      retry_(new SecondaryButton(QStringLiteral("Try again"))) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(padding, padding, padding, padding);
    column->setSpacing(6);

    auto* label = new QHBoxLayout;
    label->setSpacing(8);
    symbol_->setObjectName(QStringLiteral("symbol"));
    label->addWidget(symbol_, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    title_->setObjectName(QStringLiteral("title"));
    detail_->setObjectName(QStringLiteral("detail"));
    detail_->setWordWrap(true);
    Typography::apply(detail_, TextStyle::callout);
    setForeground(detail_, Color::secondary());
    texts->addWidget(title_);
    texts->addWidget(detail_);
    label->addLayout(texts, 1);
    column->addLayout(label);

    retry_->setObjectName(QStringLiteral("retry"));
    // The button is shown only in the refused state, so this only fires then.
    connect(retry_, &QPushButton::clicked, this, &StatusBanner::retry);
    column->addWidget(retry_, 0, Qt::AlignLeft);
    refresh();
}

// `framesSincePause` is the difference of two frame counters, the frames that arrived after the
// sensors were paused.
StatusBannerInfo::Inputs StatusBanner::inputs() const {
    const ConfigSession& session = link_.session();
    return {
        .ready = session.isReady(),
        .hello = session.hello(),
        .telemetryError = session.telemetryError(),
        .paused = link_.sensorsPaused(),
        .framesSincePause = link_.liveTelemetry().framesReceived() - link_.framesAtPause(),
        .live = link_.sensorsLive(),
        .rate = LineChartPlot::streamRate(session.telemetryRate(), link_.telemetryRateHz()),
        .now = link_.clock(),
        .history = &link_.telemetry(),
    };
}

StatusBannerInfo StatusBanner::current() const {
    return StatusBannerInfo::make(inputs());
}

void StatusBanner::refresh() {
    const StatusBannerInfo::Inputs now = inputs();
    const StatusBannerInfo info = StatusBannerInfo::make(now);
    // Comparing the whole info keeps calls at every tick cheap when nothing the banner says has
    // changed.
    if (shown_ == info) {
        return;
    }
    // The symbol and tint depend only on tone and symbol; the first call, with nothing shown yet,
    // always counts as a change.
    const bool toneChanged = !shown_ || shown_->tone != info.tone || shown_->symbol != info.symbol;
    shown_ = info;
    title_->setText(QString::fromStdString(info.title));
    detail_->setText(QString::fromStdString(info.detail));
    // Visibility is decided from the raw inputs' state, not from the text, so the button follows
    // the refused state alone.
    syncShown(retry_, StatusBannerInfo::state(now) == BannerState::refused);
    // Assistive technology reads the title and detail as one name, such as "title, detail".
    setAccessibleName(title_->text() + QStringLiteral(", ") + detail_->text());
    if (toneChanged) {
        refreshSymbol();
        update();
    }
}

void StatusBanner::retry() {
    // The session is told to retry first, then the link's session revision is raised.
    link_.session().retryTelemetry();
    link_.raiseSessionRevision();
}

void StatusBanner::refreshSymbol() {
    if (!shown_) {
        return;
    }
    // The symbol is a square as tall as a line of the title's font, so it follows the headline's
    // size.
    const int side = QFontMetrics(title_->font()).height();
    symbol_->setPixmap(IconLibrary::templatePixmap(QString::fromStdString(shown_->symbol),
                                                   bannerColor(shown_->tone), side,
                                                   devicePixelRatioF()));
    symbol_->setFixedSize(side, side);
}

void StatusBanner::paintEvent(QPaintEvent* event) {
    // The frame paints first; the children draw after the parent, so the tint lies beneath them.
    QFrame::paintEvent(event);
    if (!shown_) {
        return;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = bannerColor(shown_->tone);
    // The tint takes a tenth of the tone's alpha: an opaque tone fills at alpha 0.1.
    fill.setAlphaF(fill.alphaF() * 0.1f);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
}

void StatusBanner::changeEvent(QEvent* event) {
    QFrame::changeEvent(event);
    // A new font changes the symbol's side, so its pixmap is made again.
    if (event->type() == QEvent::FontChange) {
        refreshSymbol();
    }
}

} // namespace veltoria
