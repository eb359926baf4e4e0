/*
 * Builds the Home tab as one column on a ColumnPage. The column holds a header, the connection,
 * firmware and now-playing cards, and a footnote, with a stretch below them. The three cards are
 * kept so that the view's accessors can return them.
 */
#include "app/shell/home_view.h"

#include "app/device/connection_card.h"
#include "app/firmware/firmware_card.h"
#include "app/look/color.h"
#include "app/look/typography.h"
#include "app/look/veltoria_icon.h"
#include "app/model/app_model.h"
#include "app/sound/now_playing_card.h"

#include <QLabel>
#include <QVBoxLayout>

namespace veltoria {

namespace {

QWidget* header() {
    // The one-line tagline, in secondary body text, is passed to markHeader along with the
    // header's sizes and title style.
    return markHeader(
        56, TextStyle::title, 2,
        Typography::label(
            QStringLiteral("Motion and touch to play any synth or music app over USB MIDI."),
            TextStyle::body, Color::secondary()));
}

} // namespace

HomeView::HomeView(AppModel& model, QWidget* parent) : ColumnPage(parent) {
    setWindowTitle(QStringLiteral("Home"));

    QVBoxLayout* items = column();
    items->setSpacing(16);
    items->addWidget(header());
    card_ = new ConnectionCard(model);
    items->addWidget(card_);
    // Below the connection card; it takes no room while it has nothing to report.
    firmwareCard_ = new FirmwareCard(model.firmware(), model.link(), false);
    items->addWidget(firmwareCard_);
    // What the instrument plays now, shown while the session is ready.
    nowPlaying_ = new NowPlayingCard(model);
    items->addWidget(nowPlaying_);
    items->addWidget(Typography::label(
        QStringLiteral("Veltoria plays straight into your music app over USB. You don't need "
                       "this app open while you play; use it to pick a sound, watch the sensors "
                       "or fine-tune."),
        TextStyle::footnote, Color::secondary()));
    // The stretch takes up the leftover height, so the items keep their natural heights and stay
    // at the top of the column.
    items->addStretch(1);
}

} // namespace veltoria
