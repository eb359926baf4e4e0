/*
 * Builds the firmware page as a column of sections: the firmware card (made with `alwaysShow`
 * true, so it also shows the quiet states), the carried firmware, the connected board, backups and
 * an advanced link. The carried, backup and advanced sections are filled once in the constructor
 * from the firmware update and are not rebuilt afterwards. Only the connected-board section
 * changes: a RefreshGate runs refresh after the device link signals a change. refresh hides that
 * section while the session holds no hello and otherwise writes five values into the labels made
 * from `boardRows`, in the same order. The assistant link only extends the model's settings path.
 */
#include "app/firmware/firmware_view.h"

#include "app/firmware/backup_folder.h"
#include "app/firmware/firmware_card.h"
#include "app/look/capsule_button.h"
#include "app/look/card.h"
#include "app/look/color.h"
#include "app/look/icon_library.h"
#include "app/look/link_button.h"
#include "app/look/refresh_gate.h"
#include "app/look/typography.h"
#include "app/look/veltoria_stage.h"
#include "app/look/widget_sync.h"
#include "app/model/app_model.h"

#include <QGridLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

#include <filesystem>
#include <vector>

namespace veltoria {

namespace {

QString text(const std::string& s) {
    return QString::fromStdString(s);
}

/// A grid of labelled rows: names in the secondary style, values beside them.
QGridLayout* rowGrid() {
    // Column 1 stretches, so the values take the spare width and the names keep only the width
    // they need.
    auto* grid = new QGridLayout;
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(16);
    grid->setVerticalSpacing(6);
    grid->setColumnStretch(1, 1);
    return grid;
}

/// A caption line the user can select and copy.
QLabel* selectable(const QString& value, FontVariant variant = {}) {
    QLabel* label = Typography::label(value, TextStyle::caption, Color::secondary());
    // Replaces the font that the caption label was given, so that `variant` (for example
    // monospaced) applies while the caption size and secondary colour stay.
    label->setFont(Typography::font(TextStyle::caption, variant));
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

} // namespace

FirmwareView::FirmwareView(AppModel& model, QWidget* parent)
    : GroupedForm(parent), model_(model), link_(model.link()),
      card_(new FirmwareCard(model.firmware(), model.link(), true)) {
    setWindowTitle(QStringLiteral("Firmware"));
    addWidget(card_);
    buildCarried();
    buildBoard();
    buildBackups();
    buildAdvanced();
    // The gate follows only the link, because the firmware card follows the firmware update
    // itself. refresh runs once at once, so the board section is already hidden or filled when the
    // page first shows.
    auto* gate = new RefreshGate(this, [this] { refresh(); });
    gate->follow(&link_, &DeviceLink::changed);
    refresh();
}

QLabel* FirmwareView::addRow(QGridLayout* grid, const QString& name, const QString& value) {
    const int row = grid->rowCount();
    QLabel* title = Typography::label(name, TextStyle::body, Color::secondary());
    // Without wrapping, each name stays on one line, and column 0 is as wide as the longest name.
    title->setWordWrap(false);
    alignRowLabel(title);
    grid->addWidget(title, row, 0, Qt::AlignLeft | Qt::AlignTop);
    QLabel* label = Typography::label(value);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    grid->addWidget(label, row, 1);
    return label;
}

void FirmwareView::buildCarried() {
    const FirmwareUpdate& firmware = model_.firmware();
    const BundledFirmware* carried = firmware.bundledFirmware();
    const auto& folder = firmware.bundledFirmwareFolder();
    // Firmware read from a folder on disk is not in the app; its rows name the folder.
    Card* card = addSection(carried != nullptr && folder ? QStringLiteral("Firmware from a folder")
                                                         : QStringLiteral("Firmware in this app"));
    // With nothing carried, the section shows "None" and the folder hint, and no version, board or
    // hash rows.
    if (carried == nullptr) {
        // Why there is none, and which folder is at fault, stand once, on the firmware card
        // above.
        card->addWidget(
            Typography::label(QStringLiteral("None"), TextStyle::body, Color::secondary()));
        addFolderHint(card);
        return;
    }
    QGridLayout* grid = rowGrid();
    addRow(grid, QStringLiteral("Version"), text(carried->version().description()));
    addRow(grid, QStringLiteral("Board"), text(carried->manifest().board));
    if (folder) {
        addRow(grid, QStringLiteral("Folder"), text(folder->string()));
    }
    card->addLayout(grid);
    // The hash is a separate monospaced line that can be selected, so the full digest can be
    // copied.
    card->addWidget(selectable(QStringLiteral("SHA-256 ") + text(carried->summary().sha256),
                               {.monospaced = true}));
    card->addWidget(Typography::label(
        folder ? QStringLiteral("Veltoria read this firmware from the folder above when it "
                                "started.")
               : QStringLiteral("Every Veltoria app carries the firmware of its own version, so "
                                "updating the app brings firmware updates with it."),
        TextStyle::caption, Color::secondary()));
}

void FirmwareView::addFolderHint(Card* card) {
    const std::vector<std::filesystem::path>& folders = model_.firmware().firmwareFolders();
    // With no folders to name, the hint text is skipped too, and "None" stands alone.
    if (folders.empty()) {
        return;
    }
    card->addWidget(Typography::label(
        QStringLiteral("To give this build firmware to install, put firmware.json and the UF2 "
                       "image it names in one of these folders. Veltoria picks them up the next "
                       "time it starts."),
        TextStyle::caption, Color::secondary()));
    // Each folder gets its own selectable monospaced line, in the order `firmwareFolders` returns
    // them.
    for (const std::filesystem::path& folder : folders) {
        card->addWidget(selectable(text(folder.string()), {.monospaced = true}));
    }
}

void FirmwareView::buildBoard() {
    // Header and card in one widget, so that the section comes and goes as a whole.
    boardSection_ = new QWidget;
    auto* column = new QVBoxLayout(boardSection_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(headerLabel(QStringLiteral("Connected board")));
    auto* card = new Card;
    QGridLayout* grid = rowGrid();
    for (std::size_t i = 0; i < boardRows.size(); ++i) {
        // Rows are made with empty values; refresh fills them later. Index i of `boardValues_`
        // always matches `boardRows[i]`.
        boardValues_[i] = addRow(grid, QString::fromLatin1(boardRows[i]));
    }
    card->addLayout(grid);
    column->addWidget(card);
    addWidget(boardSection_);
}

void FirmwareView::buildBackups() {
    Card* card = addSection(QStringLiteral("Backups"));
    showBackups_ = new SecondaryButton(QStringLiteral("Show firmware backups in the file manager"));
    connect(showBackups_, &QPushButton::clicked, this,
            [this] { showFirmwareBackups(model_.firmware(), this); });
    card->addWidget(showBackups_);
    // The folder path is read once, while the page is built, and is baked into the sentence.
    card->addWidget(selectable(
        QStringLiteral("Before each install Veltoria saves the board's firmware (CURRENT.UF2 and "
                       "an app-only restore image) in %1.")
            .arg(text(model_.firmware().firmwareBackupFolder().string()))));
}

void FirmwareView::buildAdvanced() {
    Card* card = addSection(QStringLiteral("Advanced"));
    assistantLink_ =
        new LinkButton(QStringLiteral("Check a UF2 file and drive with the command-line tools…"));
    assistantLink_->setIcon(
        IconLibrary::templateIcon(QStringLiteral("arrow.right"), Color::Veltoria::signal()));
    setForeground(assistantLink_, Color::Veltoria::signal());
    connect(assistantLink_, &QToolButton::clicked, this, &FirmwareView::openAssistant);
    card->addWidget(assistantLink_);
}

void FirmwareView::openAssistant() {
    // Copies the current path and appends the assistant, so the assistant opens on top of the
    // pages already on the path.
    std::vector<SettingsPage> path = model_.settingsPath();
    path.push_back(SettingsPage::firmwareAssistant);
    model_.setSettingsPath(std::move(path));
}

void FirmwareView::refresh() {
    // The session keeps the last hello after a disconnect, so the last board seen stays.
    const auto& hello = link_.session().hello();
    // Runs before the early return, so the section is hidden for as long as there is no hello.
    // Because a hello kept from before a disconnect still counts, the section stays visible after
    // a disconnect.
    syncShown(boardSection_, hello.has_value());
    if (!hello) {
        return;
    }
    // Firmware before the Board capability reports no board: its variant bits are not read.
    const bool board = hello->canEnterBootloader();
    const bool motion = hello->hasMotionSensor();
    // The order must match `boardRows`: Board, Firmware, Motion sensor, Microphone, Restart for
    // updates. The motion flag drives both row 0 and row 2.
    const std::array<QString, 5> values = {
        motion ? QStringLiteral("Seeed Studio XIAO nRF52840 Sense")
               : QStringLiteral("XIAO nRF52840 without motion sensor"),
        text(hello->firmwareString()),
        motion ? QStringLiteral("yes") : QStringLiteral("no"),
        hello->hasMicrophone() ? QStringLiteral("test capture available")
                               : QStringLiteral("not used by this firmware"),
        board ? QStringLiteral("from the app")
              : QStringLiteral("double-press RESET (firmware before 0.6.0)"),
    };
    for (std::size_t i = 0; i < values.size(); ++i) {
        // Writes each value into the label of the row with the same index.
        syncText(boardValues_[i], values[i]);
    }
}

} // namespace veltoria
