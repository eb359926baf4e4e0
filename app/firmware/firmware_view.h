#pragma once

#include "app/look/grouped_form.h"

#include <array>

class QGridLayout;
class QLabel;
class QPushButton;
class QToolButton;

namespace veltoria {

class AppModel;
class DeviceLink;
class Card;
class FirmwareCard;

/// The Settings tab's "Firmware" page: the firmware card that runs installs, what the
/// application carries, what the connected board reports about itself, where backups go, and
/// the way into the flashing assistant. It keeps no state of its own,
/// and takes the central model because it opens the assistant on the Settings path.
class FirmwareView : public GroupedForm {
    Q_OBJECT

public:
    /// The rows of the connected board's section, in order.
    static constexpr std::array<const char*, 5> boardRows = {"Board", "Firmware", "Motion sensor",
                                                             "Microphone", "Restart for updates"};

    /// Builds the page over `model` and follows its link. Main thread only.
    explicit FirmwareView(AppModel& model, QWidget* parent = nullptr);

    FirmwareCard* card() const { return card_; }
    /// The connected board's section (its header and card); hidden before the first hello.
    QWidget* boardSection() const { return boardSection_; }
    /// The value of the connected board's row `row` (an index into `boardRows`).
    QLabel* boardValue(std::size_t row) const { return boardValues_.at(row); }
    QPushButton* showBackupsButton() const { return showBackups_; }
    QToolButton* assistantLink() const { return assistantLink_; }

private:
    /// Appends a labelled row to `grid`, its label in the form's label column, and returns the
    /// value, which can be selected and copied.
    QLabel* addRow(QGridLayout* grid, const QString& name, const QString& value = {});
    void buildCarried();
    /// Where a firmware folder may be put for the next start, when none is carried.
    void addFolderHint(Card* card);
    void buildBoard();
    void buildBackups();
    void buildAdvanced();
    void refresh();
    void openAssistant();

    AppModel& model_;
    DeviceLink& link_;
    FirmwareCard* card_;
    QWidget* boardSection_ = nullptr;
    std::array<QLabel*, 5> boardValues_{};
    QPushButton* showBackups_ = nullptr;
    QToolButton* assistantLink_ = nullptr;
};

} // namespace veltoria
