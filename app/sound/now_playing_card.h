#pragma once

#include "app/look/card.h"
#include "kit/link/device_config.h"

#include <optional>
#include <set>

class QLabel;
class QPushButton;

namespace veltoria {

class AppModel;
class DeviceLink;
class ElidedLabel;
class IconLabel;
class RoutingList;

/// Home's card of what the connected instrument plays now: the matching preset's name, the
/// play mode and how to play it, the routing in words, and buttons to change or edit the sound,
/// silence all notes and recalibrate. It shows the sound the instrument confirmed (the draft
/// while it confirmed none), is shown only while the session is ready, and keeps no state of
/// its own. It takes the central model because its buttons also move the window to another
/// tab or page.
class NowPlayingCard : public Card {
    Q_OBJECT

public:
    explicit NowPlayingCard(AppModel& model, QWidget* parent = nullptr);

    ElidedLabel* presetName() const { return preset_; }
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

    /// What the card was last drawn from besides the presets: when the link announces a
    /// change that leaves these and the presets alone (a sensor frame), there is nothing to do.
    struct Shown {
        DeviceConfig config;
        bool configPages = false;
        std::set<int> pages;
        bool operator==(const Shown&) const = default;
    };

    AppModel& model_;
    DeviceLink& link_;
    std::optional<Shown> shown_;
    bool soundChanged_ = true; // the presets or the draft changed since the card was drawn
    ElidedLabel* preset_;
    IconLabel* mode_;
    QLabel* howItPlays_;
    RoutingList* routing_;
    QPushButton* change_ = nullptr;
    QPushButton* edit_ = nullptr;
    QPushButton* panic_ = nullptr;
    QPushButton* recalibrate_ = nullptr;
};

} // namespace veltoria
