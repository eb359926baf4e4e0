/*
 * Builds a form in four sections: a warning, the image pick, the drive pick and the commands.
 * Everything the page shows comes from its own optional fields. Each pick opens one file dialog
 * through FileDialogs, and the answer goes to loadImage or loadDrive. These clear that side's last
 * result, check the file or volume, store a summary or an error, and call refresh. refresh redraws
 * all three parts. The commands section appears only once both sides have passed and the drive
 * reports a board ID. FlashCommands then builds the five lines, and editing the repository path
 * rebuilds only those lines.
 */
#include "app/firmware/firmware_assistant.h"

#include "app/firmware/command_row.h"
#include "app/look/capsule_button.h"
#include "app/look/color.h"
#include "app/look/icon_label.h"
#include "app/look/typography.h"
#include "app/look/widget_sync.h"
#include "app/platform/file_dialogs.h"
#include "kit/base/file_io.h"
#include "kit/base/format.h"
#include "kit/firmware/bootloader_volume.h"
#include "kit/firmware/drive_files.h"
#include "kit/firmware/flash_commands.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <cerrno>
#include <sys/stat.h>

namespace veltoria {

namespace {

namespace fs = std::filesystem;

/// For `Card::addWidget`: across the card's width, whatever the widget's own size policy.
constexpr Qt::Alignment fullWidth = {};

QString text(const std::string& s) {
    return QString::fromStdString(s);
}

QString pathText(const fs::path& path) {
    return QString::fromStdString(path.string());
}

/// A caption line in the fixed-pitch font that the user can select and copy.
QLabel* fixedPitch(const QString& value = {}) {
    QLabel* label = Typography::label(value, TextStyle::caption);
    label->setFont(Typography::monospaced(TextStyle::caption));
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

IconLabel* problemLabel(const QString& message = {}) {
    // A red label used for both image and drive failures. It is built empty, and the refresh
    // methods fill it.
    auto* label = new IconLabel(QStringLiteral("xmark.octagon"), message);
    label->setColor(Color::red());
    return label;
}

/// What checking an image file gave: its summary, or the text of what stopped it.
struct ImageCheck {
    // Only one side carries meaning. On success checkImage fills summary and leaves failure empty;
    // on failure summary stays empty and failure holds the text the user sees.
    std::optional<UF2::Summary> summary;
    std::string failure;
};

/// Checks the UF2 image at `path`. Its size is looked at before anything is read, and only a
/// regular file is read.
ImageCheck checkImage(const fs::path& path) {
    struct stat status {};
    const std::string name = path.filename().string();
    // A missing file or denied access produces a message that names the file and gives the
    // system's error text.
    if (::stat(path.c_str(), &status) != 0) {
        return {std::nullopt, "Could not read " + name + ": " + systemErrorText(errno) + "."};
    }
    // The size is compared before any read, so an oversized file is never loaded into memory.
    if (static_cast<std::uintmax_t>(status.st_size) > UF2::maxFileSize) {
        return {std::nullopt, UF2::Failure::tooLarge().errorDescription()};
    }
    // The same cap is passed to the read. An empty result, for example when a folder or device is
    // picked under the All files filter, becomes a generic message.
    const auto bytes = readRegularFile(path, UF2::maxFileSize);
    if (!bytes) {
        return {std::nullopt, "Could not read " + name + ": it is not a file that can be read."};
    }
    // On failure, validate's error text goes to the user unchanged.
    auto summary = UF2::validate(*bytes);
    if (!summary) {
        return {std::nullopt, summary.error()};
    }
    return {std::move(*summary), {}};
}

} // namespace

// Builds the sections from top to bottom, then calls refresh once. Because nothing is picked yet,
// every optional label and the whole commands section start hidden, and only the warning, the two
// buttons and the drive footer show.
FirmwareAssistant::FirmwareAssistant(FileDialogs& files, QWidget* parent)
    : GroupedForm(parent), files_(files) {
    setWindowTitle(QStringLiteral("Command-line tools"));
    buildWarning();
    buildImage();
    buildDrive();
    buildCommands();
    refresh();
}

void FirmwareAssistant::buildWarning() {
    Card* card = addSection();
    auto* warning = new IconLabel(
        QStringLiteral("exclamationmark.triangle"),
        QStringLiteral("Loading this firmware replaces the Omi (or any other) application on the "
                       "board. Back up first. Bluetooth is not available in this firmware. The "
                       "onboard microphone is a testing-only capture path in Veltoria, not part "
                       "of any instrument."));
    warning->setImageColor(Color::Veltoria::amber());
    card->addWidget(warning);
    card->addWidget(Typography::label(
        QStringLiteral("This assistant only reads files. It never writes to the board; you run "
                       "the commands below yourself, dry run first."),
        TextStyle::body, Color::secondary()));
}

void FirmwareAssistant::buildImage() {
    Card* card = addSection(QStringLiteral("1 · Firmware image"));
    imageButton_ = new SecondaryButton(QStringLiteral("Choose UF2 file…"));
    // Both pick buttons go through choose, which ignores a click while a dialog is still open.
    connect(imageButton_, &QPushButton::clicked, this, [this] { choose(Pick::image); });
    card->addWidget(imageButton_);
    imagePath_ = fixedPitch();
    card->addWidget(imagePath_, fullWidth);
    // The summary label starts empty; refreshImage sets its text only when there is a summary.
    summaryLabel_ = new IconLabel(QStringLiteral("checkmark.seal"), QString());
    summaryLabel_->setColor(Color::Veltoria::connected());
    card->addWidget(summaryLabel_, fullWidth);
    digest_ = fixedPitch();
    card->addWidget(digest_, fullWidth);
    digestNote_ = Typography::label(
        QStringLiteral("Compare with SHA256SUMS from the same CI artifact. This is an integrity "
                       "check only; images are not signed."),
        TextStyle::caption, Color::secondary());
    card->addWidget(digestNote_);
    imageErrorLabel_ = problemLabel();
    card->addWidget(imageErrorLabel_, fullWidth);
}

void FirmwareAssistant::buildDrive() {
    Card* card = addSection(QStringLiteral("2 · Bootloader drive"));
    driveButton_ = new SecondaryButton(QStringLiteral("Choose bootloader drive…"));
    connect(driveButton_, &QPushButton::clicked, this, [this] { choose(Pick::drive); });
    card->addWidget(driveButton_);
    drivePath_ = fixedPitch();
    card->addWidget(drivePath_, fullWidth);
    // A container whose lines are removed and rebuilt on each refresh. Its layout is kept in
    // driveInfoLines_ so refreshDrive can empty and refill it.
    driveInfo_ = new QWidget;
    driveInfo_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    driveInfoLines_ = new QVBoxLayout(driveInfo_);
    driveInfoLines_->setContentsMargins(0, 0, 0, 0);
    driveInfoLines_->setSpacing(4);
    card->addWidget(driveInfo_);
    driveErrorLabel_ = problemLabel();
    card->addWidget(driveErrorLabel_, fullWidth);
    addFooter(QStringLiteral("Double-press RESET on the board; a drive appears in the file "
                             "manager. Its name varies by board and bootloader."));
}

void FirmwareAssistant::buildCommands() {
    // The header and footer are stored with the card in commandsSection_, so refreshCommands can
    // show or hide the section as one unit.
    QLabel* header = headerLabel(QStringLiteral("3 · Commands to run in a terminal"));
    Card* card = addSection(header);
    auto* repoRow = new QHBoxLayout;
    auto* repoLabel = new QLabel(QStringLiteral("Path to your velto checkout"));
    repoLabel->setFont(Typography::font(TextStyle::body));
    repoRow->addWidget(repoLabel);
    // Starts from repoPath_, which is "." by default. Each edit stores the text and rebuilds only
    // the commands, since the image and drive state have not changed.
    repoField_ = new QLineEdit(repoPath_);
    repoField_->setFont(Typography::monospaced(TextStyle::callout));
    connect(repoField_, &QLineEdit::textChanged, this, [this](const QString& path) {
        repoPath_ = path;
        refreshCommands();
    });
    repoRow->addWidget(repoField_, 1);
    card->addLayout(repoRow);
    // Creates one row per title, in the same order refreshCommands fills them. The rows start with
    // no command.
    for (std::size_t i = 0; i < commands_.size(); ++i) {
        commands_[i] = new CommandRow(QString::fromUtf8(commandTitles[i]), QString());
        card->addWidget(commands_[i]);
    }
    expectedDigest_ = fixedPitch();
    card->addWidget(expectedDigest_, fullWidth);
    QLabel* footer = addFooter(QStringLiteral(
        "Restore later by flashing the *-app-only.uf2 from the backup (or Omi's release UF2) the "
        "same way. Never copy a bootloader*.uf2 or a full CURRENT.UF2 to the drive; the tool "
        "refuses both. Full Omi recovery is not guaranteed."));
    commandsSection_ = {header, card, footer};
}

void FirmwareAssistant::choose(Pick pick) {
    // pick_ stays set until the answer below clears it, and it is cleared for a cancel as well.
    if (pick_) {
        return; // one file dialog at a time
    }
    pick_ = pick;
    // The page may be deleted while the dialog is open, so the QPointer makes a late answer do
    // nothing. pick is captured by value because pick_ is reset before the choice between drive
    // and image is made.
    FileDialogs::Answer answer = [page = QPointer<FirmwareAssistant>(this),
                                  pick](std::optional<QString> path) {
        if (!page) {
            return;
        }
        // Reset before the cancel check, so a cancelled dialog also allows the next pick.
        page->pick_.reset();
        if (!path) {
            return; // a cancelled dialog changes nothing
        }
        const fs::path chosen = path->toStdString();
        if (pick == Pick::drive) {
            page->loadDrive(chosen);
        } else {
            page->loadImage(chosen);
        }
    };
    FileDialogs::Request request;
    if (pick == Pick::image) {
        request.title = QStringLiteral("Choose a UF2 file");
        request.nameFilters = {QStringLiteral("UF2 images (*.uf2)"),
                               QStringLiteral("All files (*)")};
        files_.openFile(this, request, std::move(answer));
    } else {
        request.title = QStringLiteral("Choose the bootloader drive");
        files_.openFolder(this, request, std::move(answer));
    }
}

void FirmwareAssistant::loadImage(const fs::path& path) {
    // The path is stored even when the check fails, so the path label shows what was picked next
    // to the error.
    imageURL_ = path;
    // Both results are cleared first. A failure then never leaves the last image's summary on
    // show, and a success never leaves the last error.
    summary_.reset();
    imageError_.reset();
    ImageCheck checked = checkImage(path);
    if (checked.summary) {
        summary_ = std::move(checked.summary);
    } else {
        imageError_ = std::move(checked.failure);
    }
    refresh();
}

void FirmwareAssistant::loadDrive(const fs::path& path) {
    // Follows the same pattern as loadImage. On failure hasCurrent_ keeps its old value, but it is
    // read only while info_ is set, so that stale value never shows.
    driveURL_ = path;
    info_.reset();
    driveError_.reset();
    auto inspected = BootloaderVolume::inspect(path);
    if (inspected) {
        info_ = std::move(*inspected);
        hasCurrent_ = BootloaderVolume::hasCurrentUF2(path);
    } else {
        driveError_ = inspected.error();
    }
    refresh();
}

bool FirmwareAssistant::showsCommands() const {
    // The paths are checked as well as the results because refreshCommands dereferences imageURL_,
    // driveURL_ and the board ID. A drive with any problem, or with no board ID, keeps the
    // commands hidden.
    return summary_ && info_ && imageURL_ && driveURL_ && info_->problems().empty() &&
           info_->boardID();
}

void FirmwareAssistant::refresh() {
    refreshImage();
    refreshDrive();
    refreshCommands();
}

void FirmwareAssistant::refreshImage() {
    // With nothing picked, the label is emptied and then hidden.
    syncText(imagePath_, imageURL_ ? pathText(*imageURL_) : QString());
    syncShown(imagePath_, imageURL_.has_value());
    // Example: 1200 blocks from 0x27000 to 0xF4000 give "1200 blocks, 0x00027000–0x000F4000",
    // because %08X pads each value to eight hex digits. Without a summary, these labels keep their
    // old text but are hidden just below.
    if (summary_) {
        summaryLabel_->setText(text(
            cformat("Application-only nRF52840 image: %lld blocks, 0x%08X–0x%08X",
                    static_cast<long long>(summary_->blocks), summary_->start, summary_->end)));
        syncText(digest_, QStringLiteral("SHA-256 ") + text(summary_->sha256));
    }
    for (QWidget* part : {static_cast<QWidget*>(summaryLabel_), static_cast<QWidget*>(digest_),
                          static_cast<QWidget*>(digestNote_)}) {
        syncShown(part, summary_.has_value());
    }
    // With no error, the label gets empty text and is hidden.
    imageErrorLabel_->setText(text(imageError_.value_or(std::string())));
    syncShown(imageErrorLabel_, imageError_.has_value());
}

void FirmwareAssistant::refreshDrive() {
    syncText(drivePath_, driveURL_ ? pathText(*driveURL_) : QString());
    syncShown(drivePath_, driveURL_.has_value());
    // The fields and problems change only when a drive is picked: rebuilt whole.
    while (QLayoutItem* item = driveInfoLines_->takeAt(0)) {
        // takeAt hands the item over to the caller, so the widget and the item are deleted
        // separately. widget() is null for a spacer or nested layout, and deleting null does
        // nothing.
        delete item->widget();
        delete item;
    }
    if (info_) {
        // Each field becomes its own selectable line, such as "key: value".
        for (const auto& [key, value] : info_->fields) {
            driveInfoLines_->addWidget(fixedPitch(text(key + ": " + value)));
        }
        // Taken into a local once, because it serves both the check below and the loop.
        const std::vector<std::string> problems = info_->problems();
        // The green badge appears only when there are no problems; otherwise each problem gets its
        // own red line.
        if (problems.empty()) {
            auto* ok = new IconLabel(QStringLiteral("checkmark.seal"),
                                     QStringLiteral("nRF52840 with SoftDevice ") +
                                         text(std::string(UF2::expectedSoftDevice)));
            ok->setColor(Color::Veltoria::connected());
            driveInfoLines_->addWidget(ok);
        }
        for (const std::string& problem : problems) {
            driveInfoLines_->addWidget(problemLabel(text(problem)));
        }
        // Every inspected drive gets this note. It uses the secondary colour when CURRENT.UF2 is
        // present and amber when it is absent, since the backup needs that file.
        driveInfoLines_->addWidget(
            hasCurrent_ ? Typography::label(QStringLiteral("CURRENT.UF2 is present: the backup "
                                                           "command can read the current "
                                                           "application."),
                                            TextStyle::caption, Color::secondary())
                        : Typography::label(QStringLiteral("No CURRENT.UF2 on this drive: a "
                                                           "backup is not possible this way."),
                                            TextStyle::caption, Color::Veltoria::amber()));
    }
    syncShown(driveInfo_, info_.has_value());
    driveErrorLabel_->setText(text(driveError_.value_or(std::string())));
    syncShown(driveErrorLabel_, driveError_.has_value());
}

void FirmwareAssistant::refreshCommands() {
    // The header, card and footer show or hide together. While hidden, the rows keep their last
    // text, which is overwritten below before they show again.
    const bool shown = showsCommands();
    for (QWidget* part : commandsSection_) {
        syncShown(part, shown);
    }
    if (!shown) {
        return;
    }
    // showsCommands has already confirmed every optional that is dereferenced here, including the
    // board ID.
    const FlashCommands commands(repoPath_.toStdString(), imageURL_->string(), driveURL_->string(),
                                 *info_->boardID(), "backups/");
    // Lists the lines in the order of commandTitles, so index i pairs each command with its row's
    // title.
    const std::array<const std::string*, 5> lines = {
        &commands.info, &commands.backup, &commands.inspect, &commands.dryRun, &commands.write};
    for (std::size_t i = 0; i < lines.size(); ++i) {
        commands_[i]->setCommand(text(*lines[i]));
    }
    // Repeats the image's digest next to the commands, so it can be compared with what the
    // validate command prints.
    syncText(expectedDigest_, QStringLiteral("Expected image SHA-256: ") + text(summary_->sha256));
}

} // namespace veltoria
