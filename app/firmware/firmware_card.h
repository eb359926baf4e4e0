#pragma once

#include "app/look/card.h"
#include "app/look/typography.h"

#include <QColor>
#include <QString>

#include <vector>

namespace veltoria {

class DeviceLink;
class FirmwareUpdate;

/// The card that tells what the firmware install can do or is doing and offers the one or two
/// actions that fit. On Home it only speaks when there is something to do; on the firmware page
/// (`alwaysShow`) it also shows the quiet states. With nothing to show it hides and takes no
/// room. It keeps no state of its own and acts only through the firmware update.
class FirmwareCard : public Card {
    Q_OBJECT

public:
    /// What the card shows: one per install state, then the offers while nothing is under way.
    enum class Block {
        none,
        restarting,
        waitingForDrive,
        needsDriveAccess,
        working,
        waitingForBoard,
        done,
        failed,
        noFirmware,       ///< the build carries no usable firmware
        unsupportedBoard, ///< a XIAO nRF52840 without the motion sensor
        updateAvailable,
        newerThanApp,
        upToDate,
        driveWaiting, ///< a bootloader drive is mounted and no instrument is detected
        newBoard,     ///< another development board is on USB
        inThisApp,    ///< nothing else to say: the firmware this application carries
    };
    enum class Action { start, cancel, dismiss, allowAccess, showBackup };
    enum class ButtonStyle { primary, plain, small };

    struct Button {
        QString text;
        Action action;
        ButtonStyle style;
        bool operator==(const Button&) const = default;
    };

    /// One block: a title (with a spinner, or an image), a text and a row of buttons.
    struct Content {
        Block block = Block::none;
        bool progress = false; ///< a spinner stands before the title instead of an image
        QString image;         ///< the title's symbol or application image
        QColor color;          ///< of the title; invalid: the default foreground
        QColor imageColor;     ///< of the image alone; invalid: the title's colour
        TextStyle titleStyle = TextStyle::headline;
        QString title;
        QString text; ///< empty: none
        std::vector<Button> buttons;
        int spacing = 8;
        bool operator==(const Content&) const = default;
    };

    /// Shows the content for the firmware update and the link as they stand and follows both.
    /// Main thread only.
    FirmwareCard(FirmwareUpdate& firmware, DeviceLink& link, bool alwaysShow,
                 QWidget* parent = nullptr);

    /// What the card shows for the firmware update and the link as they stand. Pure.
    static Content content(const FirmwareUpdate& firmware, const DeviceLink& link, bool alwaysShow);

    const Content& shown() const { return shown_; }

private:
    void refresh();
    QWidget* build(const Content& content);
    QWidget* buildTitle(const Content& content);
    QWidget* buildButton(const Button& button);
    void act(Action action);

    FirmwareUpdate& firmware_;
    DeviceLink& link_;
    bool alwaysShow_;
    Content shown_;
    QWidget* block_ = nullptr;
};

} // namespace veltoria
