/*
 * Decides what the firmware card says and offers, then turns that into widgets. content() depends
 * only on the update model, the device link and alwaysShow. An install in any state other than
 * idle takes priority. Otherwise idleContent chooses among: missing firmware, the connected
 * instrument's hello, a board in bootloader mode, an unrecognised board, or a general offer.
 * refresh runs on either model's changed signal through a RefreshGate. It compares the new Content
 * with the shown one and rebuilds the single child block only when they differ, hiding the card
 * when the block is none. Each button carries an Action, which act() forwards to the
 * FirmwareUpdate.
 */
#include "app/firmware/firmware_card.h"

#include "app/firmware/backup_folder.h"
#include "app/look/busy_indicator.h"
#include "app/look/capsule_button.h"
#include "app/look/color.h"
#include "app/look/icon_label.h"
#include "app/look/refresh_gate.h"
#include "app/look/veltoria_icon.h"
#include "app/model/device_link.h"
#include "app/model/firmware_update.h"
#include "kit/firmware/firmware_status.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <filesystem>
#include <optional>

namespace veltoria {

namespace {

using Block = FirmwareCard::Block;
using Content = FirmwareCard::Content;
using Action = FirmwareCard::Action;
using Style = FirmwareCard::ButtonStyle;
using Case = FirmwareInstallState::Case;

QString text(const std::string& s) {
    return QString::fromStdString(s);
}

QString version(const FirmwareVersion& v) {
    return text(v.description());
}

// Small by default for progress blocks. The drive-access prompt asks for the plain style so that
// Cancel sits under its primary Allow.
FirmwareCard::Button cancelButton(Style style = Style::small) {
    return {QStringLiteral("Cancel"), Action::cancel, style};
}

// No image is set, because buildTitle shows a busy indicator in its place for progress blocks.
// Cancel is added only when the step can be interrupted.
Content progress(Block block, const QString& title, const QString& detail, bool cancellable) {
    Content c;
    c.block = block;
    c.progress = true;
    c.title = title;
    c.text = detail;
    if (cancellable) {
        c.buttons = {cancelButton()};
    }
    return c;
}

// The shared builder. Colour, spacing and buttons stay at Content's defaults until the caller sets
// them.
Content titled(Block block, const QString& image, const QString& title, const QString& detail) {
    Content c;
    c.block = block;
    c.image = image;
    c.title = title;
    c.text = detail;
    return c;
}

/// A block of one label and nothing else (or a button below it).
Content single(Block block, const QString& image, const QString& title, TextStyle style,
               const QColor& color = QColor()) {
    // The detail text stays empty, so build adds no second label.
    Content c = titled(block, image, title, QString());
    c.color = color;
    c.titleStyle = style;
    return c;
}

/// What a finished install says about the backup it made.
QString backupNote(const std::optional<FirmwareInstallState::Backup>& backup) {
    // There are three outcomes: no backup at all, which uses the model's shared sentence; a saved
    // board image with nothing restorable; or a full backup.
    if (!backup) {
        return QString::fromUtf8(FirmwareUpdate::noBackupText);
    }
    if (!backup->restorable) {
        return QStringLiteral("The board's firmware was saved, but the backup holds no "
                              "application that can be restored.");
    }
    return QStringLiteral("The previous firmware was backed up.");
}

/// What an install under way (or finished) shows; nothing for idle.
std::optional<Content> installContent(const FirmwareUpdate& firmware) {
    const FirmwareInstallState& install = firmware.install();
    // Computed up front; only the drive-access case uses it.
    const QString bundled = text(firmware.bundledVersionText());
    switch (install.kind()) {
    case Case::idle:
        return std::nullopt;
    case Case::restarting:
        return progress(Block::restarting, QStringLiteral("Restarting Veltoria for the update…"),
                        QStringLiteral("The board's drive appears in a moment. If nothing "
                                       "happens, double-press RESET on the board."),
                        true);
    case Case::waitingForDrive: {
        Content c = titled(
            Block::waitingForDrive, QStringLiteral("hand.tap"),
            QStringLiteral("Double-press RESET on the board"),
            QStringLiteral("Press the tiny RESET button next to the USB socket twice, quickly. The "
                           "LED pulses and a drive called XIAO-SENSE appears; Veltoria then "
                           "installs the firmware by itself."));
        c.buttons = {cancelButton()};
        return c;
    }
    case Case::needsDriveAccess: {
        // Holds a value only when the carried firmware was read from a folder on disk; otherwise
        // it is built in.
        const auto& folder = firmware.bundledFirmwareFolder();
        Content c = titled(
            Block::needsDriveAccess, QStringLiteral("externaldrive.badge.checkmark"),
            QStringLiteral("Allow Veltoria to use the board's drive"),
            QStringLiteral("The system needs your permission for Veltoria to use the %1 drive. "
                           "You don't choose a file: %2 The firmware on the board is backed up "
                           "first.")
                .arg(text(install.drive().filename().string()),
                     folder ? QStringLiteral("Veltoria installs firmware %1 from %2.")
                                  .arg(bundled, text(folder->string()))
                            : QStringLiteral("firmware %1 is inside Veltoria.").arg(bundled)));
        // Allow asks the update for the drive this text names, which act reads again from
        // install.drive().
        c.buttons = {{QStringLiteral("Allow…"), Action::allowAccess, Style::primary},
                     cancelButton(Style::plain)};
        return c;
    }
    case Case::working:
        // Check, backup and write can't be stopped half-way, so no Cancel.
        return progress(Block::working, text(install.text()),
                        QStringLiteral("Keep the board plugged in."), false);
    case Case::waitingForBoard:
        return progress(Block::waitingForBoard, QStringLiteral("Waiting for Veltoria to restart…"),
                        QStringLiteral("The board restarts with the new firmware and reconnects."),
                        true);
    case Case::done: {
        // The heading names the version the install state reports, not the carried one.
        Content c = titled(Block::done, QStringLiteral("checkmark.seal.fill"),
                           QStringLiteral("Firmware %1 installed").arg(version(install.version())),
                           QStringLiteral("Veltoria is connected and reports the new version."));
        c.color = Color::Veltoria::connected();
        c.buttons = {{QStringLiteral("OK"), Action::dismiss, Style::plain}};
        // The fixed sentence is followed by the backup note, separated by one space.
        c.text += QStringLiteral(" ") + backupNote(install.backup());
        // Show backup is offered whenever a backup exists, even one with nothing restorable.
        if (install.backup()) {
            c.buttons.push_back({QStringLiteral("Show backup"), Action::showBackup, Style::plain});
        }
        return c;
    }
    case Case::failed: {
        Content c = titled(Block::failed, QStringLiteral("xmark.octagon"),
                           QStringLiteral("Firmware not installed"), text(install.text()));
        c.color = Color::red();
        // Try again uses the same start action as the first offer.
        c.buttons = {{QStringLiteral("Try again"), Action::start, Style::primary},
                     {QStringLiteral("Dismiss"), Action::dismiss, Style::plain}};
        return c;
    }
    }
    // Reached only if kind() returns a value outside the listed cases; the card then falls back to
    // the idle offers.
    return std::nullopt;
}

/// What a connected instrument's hello says about its firmware. `folder`: where on disk the
/// carried firmware was read from; none when it is built into the program.
Content helloContent(const VeltoReply::Hello& hello, const BundledFirmware& carried,
                     const std::optional<std::filesystem::path>& folder, bool alwaysShow) {
    // A board without the motion sensor is turned away before any version comparison. This block
    // has no button and uses spacing 6.
    if (!hello.hasMotionSensor()) {
        Content c = titled(Block::unsupportedBoard, QStringLiteral("exclamationmark.triangle"),
                           QStringLiteral("This board isn't supported"),
                           QStringLiteral("It is a XIAO nRF52840 without the motion sensor. "
                                          "Veltoria needs the Seeed Studio XIAO nRF52840 Sense "
                                          "(the model with the microphone and motion sensor)."));
        c.color = Color::Veltoria::amber();
        c.spacing = 6;
        return c;
    }
    // Example: the board reports 0.4.0 and the app carries 0.5.0. The status is then
    // updateAvailable, and the heading reads "Firmware update: 0.4.0 → 0.5.0".
    const FirmwareStatus status = FirmwareStatus::compare(hello.firmware, carried.version());
    const QString bundled = version(carried.version());
    switch (status.kind()) {
    case FirmwareStatus::Case::updateAvailable: {
        Content c = titled(
            Block::updateAvailable, QStringLiteral("icon-firmware-update"),
            QStringLiteral("Firmware update: %1 → %2").arg(version(status.installed()), bundled),
            (folder
                 ? QStringLiteral("Veltoria read firmware %1 from %2.")
                       .arg(bundled, text(folder->string()))
                 : QStringLiteral("This version of the app comes with firmware %1.").arg(bundled)) +
                QStringLiteral(" Installing takes under a minute; the firmware on the board is "
                               "backed up first."));
        // Only the icon takes the active tint; the title keeps Content's default colour.
        c.imageColor = VeltoriaIcon::tint(VeltoriaIconState::active);
        c.buttons = {{QStringLiteral("Update firmware"), Action::start, Style::primary}};
        return c;
    }
    case FirmwareStatus::Case::newerThanApp:
        // Updating the app changes nothing about a firmware folder of its own.
        return single(Block::newerThanApp, QStringLiteral("info.circle"),
                      folder
                          ? QStringLiteral("Veltoria runs firmware %1, newer than the %2 in %3.")
                                .arg(version(status.installed()), bundled, text(folder->string()))
                          : QStringLiteral("Veltoria runs firmware %1, newer than the %2 in "
                                           "this app. Update the Veltoria app.")
                                .arg(version(status.installed()), bundled),
                      TextStyle::callout);
    // Both cases fall through to the up-to-date block, which shows only with alwaysShow; otherwise
    // an empty Content hides the card.
    case FirmwareStatus::Case::current:
    case FirmwareStatus::Case::noBundledFirmware:
        break;
    }
    if (!alwaysShow) {
        return {};
    }
    Content c = single(Block::upToDate, QStringLiteral("checkmark.seal"),
                       QStringLiteral("Firmware %1 is up to date").arg(bundled), TextStyle::body,
                       Color::Veltoria::connected());
    // Reinstalling starts the same install as an update.
    c.buttons = {
        {QStringLiteral("Reinstall firmware %1").arg(bundled), Action::start, Style::small}};
    return c;
}

/// The offers while nothing is under way.
Content idleContent(const FirmwareUpdate& firmware, const DeviceLink& link, bool alwaysShow) {
    // Null when no firmware could be loaded. The model's error text is preferred, and a fixed
    // sentence stands in when there is none.
    const BundledFirmware* carried = firmware.bundledFirmware();
    if (carried == nullptr) {
        if (!alwaysShow) {
            return {};
        }
        return single(
            Block::noFirmware, QStringLiteral("exclamationmark.triangle"),
            text(firmware.bundledFirmwareError().value_or("This build carries no firmware.")),
            TextStyle::body, Color::Veltoria::amber());
    }
    const ConfigSession& session = link.session();
    // A ready session with a hello takes priority over the drive and board lists.
    if (session.isReady() && session.hello()) {
        return helloContent(*session.hello(), *carried, firmware.bundledFirmwareFolder(),
                            alwaysShow);
    }
    const QString bundled = version(carried->version());
    // Used only when no instrument is detected. A bootloader drive comes before an unknown board,
    // and only the first entry of each list is named.
    if (!link.veltoDetected() && !firmware.bootloaderDrives().empty()) {
        Content c = titled(
            Block::driveWaiting, QStringLiteral("externaldrive"),
            QStringLiteral("Board waiting for firmware"),
            QStringLiteral("A board is in bootloader mode (%1). Install Veltoria firmware %2 to "
                           "use it.")
                .arg(text(firmware.bootloaderDrives().front().path.filename().string()), bundled));
        c.buttons = {
            {QStringLiteral("Install firmware %1").arg(bundled), Action::start, Style::primary}};
        return c;
    }
    if (!link.veltoDetected() && !firmware.otherBoards().empty()) {
        Content c =
            titled(Block::newBoard, QStringLiteral("cpu"), QStringLiteral("New board found"),
                   QStringLiteral("%1 is connected but isn't running Veltoria firmware "
                                  "yet. Install firmware %2 to turn a Seeed Studio XIAO "
                                  "nRF52840 Sense into a Veltoria.")
                       .arg(text(firmware.otherBoards().front().summary()), bundled));
        c.buttons = {
            {QStringLiteral("Install firmware %1…").arg(bundled), Action::start, Style::primary}};
        return c;
    }
    // The general offer appears only when the card is asked to always show.
    if (!alwaysShow) {
        return {};
    }
    Content c = titled(Block::inThisApp, QStringLiteral("shippingbox"),
                       firmware.bundledFirmwareFolder()
                           ? QStringLiteral("Firmware %1 from a firmware folder").arg(bundled)
                           : QStringLiteral("Firmware %1 in this app").arg(bundled),
                       QStringLiteral("Connect Veltoria to check its firmware. To set up a new "
                                      "Seeed Studio XIAO nRF52840 Sense, plug it in and install "
                                      "the firmware."));
    c.buttons = {{QStringLiteral("Install firmware %1 on a new board…").arg(bundled), Action::start,
                  Style::plain}};
    return c;
}

} // namespace

FirmwareCard::FirmwareCard(FirmwareUpdate& firmware, DeviceLink& link, bool alwaysShow,
                           QWidget* parent)
    : Card(parent), firmware_(firmware), link_(link), alwaysShow_(alwaysShow) {
    setObjectName(QStringLiteral("firmwareCard"));
    // The card hides itself while it has nothing to say, so its parent decides whether it is
    // on screen.
    auto* gate = new RefreshGate(
        this, [this] { refresh(); }, RefreshGate::Judge::parent);
    gate->follow(&link_, &DeviceLink::changed);
    gate->follow(&firmware_, &FirmwareUpdate::changed);
    // Called directly once, so the first content is in place before any change arrives.
    refresh();
}

FirmwareCard::Content FirmwareCard::content(const FirmwareUpdate& firmware, const DeviceLink& link,
                                            bool alwaysShow) {
    // Any install state other than idle replaces the idle offers entirely.
    if (auto install = installContent(firmware)) {
        return *install;
    }
    return idleContent(firmware, link, alwaysShow);
}

void FirmwareCard::refresh() {
    Content now = content(firmware_, link_, alwaysShow_);
    // Returns early only when the same content is already built. With a none block, block_ stays
    // null, so each refresh runs through and only reasserts that the card is hidden.
    if (now == shown_ && block_ != nullptr) {
        return;
    }
    shown_ = std::move(now);
    if (block_ != nullptr) {
        // hide() takes the block off screen at once. deleteLater waits for the event loop, so a
        // button in this block whose click led here is not destroyed while its handler runs.
        block_->hide();
        block_->deleteLater();
        block_ = nullptr;
    }
    if (shown_.block != Block::none) {
        block_ = build(shown_);
        addWidget(block_);
        block_->show(); // at once, not on the layout's next turn
    }
    const bool wanted = shown_.block != Block::none;
    // Not yet in a page, the card would open as a window of its own, taking the activation and
    // the keyboard focus from the application's window; left unhidden, it shows with its page.
    if (!wanted || !isWindow()) {
        setVisible(wanted);
    }
}

QWidget* FirmwareCard::build(const Content& content) {
    // The block is a column: the title, an optional detail label, then an optional button row.
    auto* block = new QWidget;
    block->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(content.spacing);
    column->addWidget(buildTitle(content));
    if (!content.text.isEmpty()) {
        column->addWidget(Typography::label(content.text, TextStyle::callout, Color::secondary()));
    }
    if (!content.buttons.empty()) {
        auto* row = new QHBoxLayout;
        row->setSpacing(8);
        for (const Button& button : content.buttons) {
            row->addWidget(buildButton(button));
        }
        // The trailing stretch keeps the buttons at their own width, packed to the left.
        row->addStretch(1);
        column->addLayout(row);
    }
    return block;
}

QWidget* FirmwareCard::buildTitle(const Content& content) {
    // The progress title is a BusyIndicator(16) beside a headline label. The content's image,
    // colours and titleStyle are not used there.
    if (!content.progress) {
        auto* title = new IconLabel(content.image, content.title, content.titleStyle);
        title->setColor(content.color);
        title->setImageColor(content.imageColor);
        return title;
    }
    auto* title = new QWidget;
    auto* row = new QHBoxLayout(title);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    row->addWidget(new BusyIndicator(16), 0, Qt::AlignVCenter);
    row->addWidget(Typography::label(content.title, TextStyle::headline), 1, Qt::AlignVCenter);
    return title;
}

QWidget* FirmwareCard::buildButton(const Button& button) {
    CapsuleButton* widget = nullptr;
    // Only primary gets a PrimaryButton. Small is a SecondaryButton in the footnote font, and
    // plain is a SecondaryButton at its own size.
    if (button.style == ButtonStyle::primary) {
        widget = new PrimaryButton(button.text);
    } else {
        widget = new SecondaryButton(button.text);
        if (button.style == ButtonStyle::small) {
            Typography::apply(widget, TextStyle::footnote); // the small control size
        }
    }
    // action is captured by value, since the Content that built this button may already be
    // replaced by the time it is clicked.
    connect(widget, &QPushButton::clicked, this, [this, action = button.action] { act(action); });
    return widget;
}

void FirmwareCard::act(Action action) {
    FirmwareUpdate& firmware = firmware_;
    switch (action) {
    case Action::start:
        firmware.startFirmwareInstall();
        return;
    case Action::cancel:
        firmware.cancelFirmwareInstall();
        return;
    case Action::dismiss:
        firmware.dismissFirmwareResult();
        return;
    case Action::allowAccess:
        // Requests the drive that the current install state names, the same one the
        // needsDriveAccess text shows.
        firmware.requestDriveAccess(firmware.install().drive());
        return;
    case Action::showBackup:
        // The returned box is not kept, because it deletes itself once closed.
        showFirmwareBackups(firmware, this);
        return;
    }
}

} // namespace veltoria
