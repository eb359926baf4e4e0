#pragma once

#include "app/look/grouped_form.h"
#include "kit/firmware/bootloader_info.h"
#include "kit/firmware/uf2.h"

#include <QString>

#include <array>
#include <filesystem>
#include <optional>
#include <string>

class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace veltoria {

class CommandRow;
class FileDialogs;
class IconLabel;

/// The flashing assistant, for flashing the board by hand with the maker's script: the user
/// picks a UF2 file and the board's bootloader drive, the page checks both with the installer's
/// rules and, when both pass, prints the commands that check the drive, back up, validate, dry
/// run and write, each with a Copy button. It only reads files: it never writes to the board or
/// to disk and never runs the commands. Its state is its own and starts empty.
class FirmwareAssistant : public GroupedForm {
    Q_OBJECT

public:
    /// What the file dialog is choosing.
    enum class Pick { image, drive };

    /// The titles of the five command rows, in order.
    static constexpr std::array<const char*, 5> commandTitles = {
        "Check the drive (read-only)", "Back up the current application (read-only)",
        "Validate the image", "Dry run (writes nothing)",
        "Write — only after the backup and dry run"};

    /// An empty assistant that asks `files` for the image and the drive. Main thread only.
    explicit FirmwareAssistant(FileDialogs& files, QWidget* parent = nullptr);

    /// Reads and checks the UF2 file at `path`; its summary or its failure replaces the last
    /// image's. A file over the size limit is refused without being read.
    void loadImage(const std::filesystem::path& path);
    /// Inspects the folder or drive at `path`; its information or its failure replaces the last
    /// drive's.
    void loadDrive(const std::filesystem::path& path);

    const std::optional<Pick>& pick() const { return pick_; }
    QPushButton* imageButton() const { return imageButton_; }
    QPushButton* driveButton() const { return driveButton_; }
    QLineEdit* repoField() const { return repoField_; }
    /// Whether the commands are on show: both sides chosen and passed, with a Board-ID.
    bool showsCommands() const;
    CommandRow* commandRow(std::size_t index) const { return commands_.at(index); }

private:
    void buildWarning();
    void buildImage();
    void buildDrive();
    void buildCommands();
    void choose(Pick pick);
    void refresh();
    void refreshImage();
    void refreshDrive();
    void refreshCommands();

    FileDialogs& files_;

    // The page's own state.
    std::optional<std::filesystem::path> imageURL_;
    std::optional<UF2::Summary> summary_;
    std::optional<std::string> imageError_;
    std::optional<std::filesystem::path> driveURL_;
    std::optional<BootloaderInfo> info_;
    std::optional<std::string> driveError_;
    bool hasCurrent_ = false;
    QString repoPath_ = QStringLiteral(".");
    std::optional<Pick> pick_;

    QPushButton* imageButton_ = nullptr;
    QLabel* imagePath_ = nullptr;
    IconLabel* summaryLabel_ = nullptr;
    QLabel* digest_ = nullptr;
    QLabel* digestNote_ = nullptr;
    IconLabel* imageErrorLabel_ = nullptr;
    QPushButton* driveButton_ = nullptr;
    QLabel* drivePath_ = nullptr;
    QWidget* driveInfo_ = nullptr;
    QVBoxLayout* driveInfoLines_ = nullptr;
    IconLabel* driveErrorLabel_ = nullptr;
    std::array<QWidget*, 3> commandsSection_{};
    QLineEdit* repoField_ = nullptr;
    std::array<CommandRow*, 5> commands_{};
    QLabel* expectedDigest_ = nullptr;
};

} // namespace veltoria
