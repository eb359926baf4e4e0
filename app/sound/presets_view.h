#pragma once

#include "kit/sound/built_in_preset.h"
#include "kit/sound/preset.h"

#include <QMessageBox>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class QLabel;
class QMenu;
class QPushButton;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

namespace veltoria {

class AppInstrument;
class DeviceLink;
class SoundEditing;
class CardGrid;
class FileDialogs;
class IconLabel;
class MappingView;
class NavigationBar;
class PresetCard;
class PresetErrorAlert;

/// The Presets tab: the ten built-in sounds and the user's saved presets as cards, with a
/// navigation stack of its own onto which the sound editor is pushed, and the app instrument's
/// screen while the instrument asks to show it. Choosing a card loads its sound into the draft (and
/// plays it when connected); "Edit" opens the editor on it; each card's menu duplicates,
/// exports, deletes or restores; new presets are started and preset files imported here. Every
/// failed preset operation or file choice is shown in its alert "Preset". It acts only through
/// the sound editing and the instrument; files are asked for through `FileDialogs`.
class PresetsView : public QWidget {
    Q_OBJECT

public:
    /// Shows the presets of `sound`, the readiness of `link` and the screen of `instrument`;
    /// `files` asks the user for the files to import and export to. All outlive the view.
    PresetsView(SoundEditing& sound, AppInstrument& instrument, DeviceLink& link,
                FileDialogs& files, QWidget* parent = nullptr);
    ~PresetsView() override;

    // Navigation.
    /// The navigation bar's title: "Presets", or the editor's while it is pushed.
    QString title() const;
    QToolButton* backButton() const;
    /// The sound editor while it is pushed; null otherwise.
    MappingView* editor() const { return editor_; }
    /// Pushes the sound editor on what is being edited, unless it is already there.
    void showEditor();
    /// Leaves the page on top, as the back button does: the instrument screen (the instrument then
    /// no longer asks to show it), else the editor.
    void goBack();

    /// Places the app instrument's entry card under the status line, and makes the screen
    /// pushed while the instrument asks to show itself with `makeScreen`. The window
    /// provides both, since they belong to another feature. Main thread only.
    void setInstrument(QWidget* entryCard, std::function<QWidget*()> makeScreen);
    /// The instrument screen while it is pushed; null otherwise.
    QWidget* instrumentScreen() const { return instrument_; }

    // The page.
    IconLabel* statusLine() const { return status_; }
    QPushButton* newPresetButton() const { return new_; }
    QPushButton* importButton() const { return import_; }
    QLabel* emptyText() const { return empty_; }
    /// The card of the built-in sound `id`; null when there is none.
    PresetCard* builtInCard(const std::string& id) const;
    /// The cards of the saved presets, in the order of the sound editing's presets.
    std::vector<PresetCard*> savedCards() const;

    /// A new context menu of a built-in's card and of a saved preset's card, as a right-click
    /// shows it; the caller owns it.
    QMenu* builtInMenu(const std::string& id);
    QMenu* savedMenu(const Uuid& id);

    /// The restore confirmation while it is open; null otherwise.
    QMessageBox* restoreConfirmation() const { return confirmRestore_; }
    /// The alert of the preset error while it is open; null otherwise.
    QMessageBox* errorAlert() const;

private:
    QWidget* buildBar();
    QWidget* buildPage();
    QWidget* buildBuiltIns();
    void buildMyPresets(QVBoxLayout* column);
    QMenu* cardMenu();
    PresetCard* makeCard();
    PresetCard* makeSavedCard(const Uuid& id);
    void refresh();
    void refreshBuiltIns();
    void refreshSaved();
    void refreshBar();
    void syncInstrument();

    void chooseBuiltIn(const std::string& id, bool edit);
    void chooseSaved(const Uuid& id, bool edit);
    void askRestore(const std::string& id);
    void askExport(const Preset& preset);
    void askImport();
    /// Brings the card of the preset `id`, just imported, into view and highlights it.
    void showImported(const Uuid& id);
    std::optional<BuiltInPreset> builtIn(const std::string& id) const;
    const Preset* saved(const Uuid& id) const;

    SoundEditing& sound_;
    AppInstrument& appInstrument_;
    DeviceLink& link_;
    FileDialogs& files_;
    PresetErrorAlert* errors_;
    NavigationBar* bar_ = nullptr;
    QStackedWidget* stack_;
    QWidget* page_ = nullptr;
    MappingView* editor_ = nullptr;
    QVBoxLayout* entrySlot_ = nullptr;
    std::function<QWidget*()> makeInstrument_;
    QWidget* instrument_ = nullptr;

    IconLabel* status_ = nullptr;
    CardGrid* builtIns_ = nullptr;
    std::vector<std::pair<std::string, PresetCard*>> builtInCards_;
    QPushButton* new_ = nullptr;
    QPushButton* import_ = nullptr;
    QLabel* empty_ = nullptr;
    CardGrid* saved_ = nullptr;
    std::vector<std::pair<Uuid, PresetCard*>> savedCards_;
    QPointer<QMessageBox> confirmRestore_;
};

} // namespace veltoria
