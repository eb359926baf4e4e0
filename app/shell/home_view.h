#pragma once

#include "app/look/column_page.h"

namespace veltoria {

class AppModel;
class ConnectionCard;
class FirmwareCard;
class NowPlayingCard;

/// The Home tab: the mark and the product's one-line description, the connection card, the
/// firmware card when it has something to say, the card of what the instrument plays now while
/// it is connected and a footnote on playing without the app, in one
/// scrolling column on the stage. It keeps no state of its own.
class HomeView : public ColumnPage {
    Q_OBJECT

public:
    explicit HomeView(AppModel& model, QWidget* parent = nullptr);

    ConnectionCard* connectionCard() const { return card_; }
    FirmwareCard* firmwareCard() const { return firmwareCard_; }
    NowPlayingCard* nowPlayingCard() const { return nowPlaying_; }

private:
    ConnectionCard* card_;
    FirmwareCard* firmwareCard_;
    NowPlayingCard* nowPlaying_;
};

} // namespace veltoria
