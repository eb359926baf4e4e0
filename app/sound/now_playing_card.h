#pragma once

#include "app/look/card.h"

class QLabel;
class QPushButton;

namespace veltoria {

class AppModel;
class IconLabel;
class RoutingList;

/// Home's card of what the connected instrument plays now: the matching preset's name, the
/// play mode and how to play it, the routing in words, and buttons to change or edit the sound,
/// silence all notes and recalibrate. It shows the sound the instrument confirmed (the draft
/// while it confirmed none), is shown only while the session is ready, and keeps no state.
class NowPlayingCard : public Card {
    Q_OBJECT

public:
    explicit NowPlayingCard(AppModel& model, QWidget* parent = nullptr);

    QLabel* presetName() const { return preset_; }
    IconLabel* modeLabel() const { return mode_; }
    QLabel* howItPlays() const { return howItPlays_; }
    RoutingList* routing() const { return routing_; }
    QPushButton* changeButton() const { return change_; }
    QPushButton* editButton() const { return edit_; }
    QPushButton* panicButton() const { return panic_; }
    QPushButton* recalibrateButton() const { return recalibrate_; }

private:
    void buildButtons();
    void refresh();

    AppModel& model_;
    QLabel* preset_;
    IconLabel* mode_;
    QLabel* howItPlays_;
    RoutingList* routing_;
    QPushButton* change_ = nullptr;
    QPushButton* edit_ = nullptr;
    QPushButton* panic_ = nullptr;
    QPushButton* recalibrate_ = nullptr;
};

} // namespace veltoria
