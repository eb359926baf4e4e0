#pragma once

#include "app/look/grouped_form.h"
#include "app/sound/config_json_editor.h"
#include "app/sound/sound_dialogs.h"
#include "kit/link/device_config.h"
#include "kit/link/velto_param.h"
#include "kit/sound/sensor_mode.h"

#include <QPointer>
#include <QString>

#include <functional>
#include <vector>

class QLabel;
class QPushButton;
class QToolButton;

namespace veltoria {

class DeviceLink;
class SoundEditing;
class Card;
class ConfigSession;
class ElidedLabel;
class IconLabel;
class ParamControl;
class ToggleSwitch;
class RoutingList;
class ZoneStrip;

/// The sound editor: every parameter of the sound being edited (the draft) in a form
/// of eight sections, with saving, restoring a built-in, live apply or Apply, Revert and Read,
/// a summary of what the sound does, the list of every parameter and the JSON editor. It keeps
/// no copy of the sound: every control writes the draft at once and every refresh reads the
/// draft, the edit target and the session afresh. Its window title is the page's title.
class MappingView : public GroupedForm {
    Q_OBJECT

public:
    /// Whether the editor shows failed preset saves itself (on the Settings tab), or leaves
    /// them to the Presets tab that holds it.
    enum class PresetErrors { shown, leftToPresetsTab };

    explicit MappingView(SoundEditing& sound, DeviceLink& link,
                         PresetErrors errors = PresetErrors::shown, QWidget* parent = nullptr);
    ~MappingView() override;

    // The header and the summary.
    /// "Editing: " and the name of what is edited, shortened to one line.
    ElidedLabel* headline() const { return headline_; }
    QLabel* unsavedLabel() const { return unsaved_; }
    QPushButton* saveButton() const { return save_; }
    QPushButton* saveAsButton() const { return saveAs_; }
    QPushButton* restoreButton() const { return restore_; }
    ToggleSwitch* liveToggle() const { return live_; }
    QWidget* applyRow() const { return applyRow_; }
    QPushButton* applyButton() const { return apply_; }
    QPushButton* revertButton() const { return revert_; }
    QPushButton* readButton() const { return read_; }
    QLabel* note() const { return note_; }
    RoutingList* summary() const { return summary_; }

    // The sections.
    ZoneStrip* zoneStrip() const { return zoneStrip_; }
    /// The level buttons of the tilt-plus-strike and the tilt groups.
    const std::vector<QPushButton*>& levelButtons() const { return levelButtons_; }
    QToolButton* everyParameterButton() const { return everyParameter_; }
    QPushButton* jsonButton() const { return json_; }
    /// Every control of the form (a parameter may have several, in different rows).
    const std::vector<ParamControl*>& controls() const { return controls_; }
    /// The raw rows of the "Every parameter" list, in parameter order.
    const std::vector<ParamControl*>& rawRows() const { return rawRows_; }

    /// The open save-as dialog and JSON editor; null while closed.
    SaveAsDialog* saveAsDialog() const { return saveAsDialog_; }
    ConfigJSONEditor* jsonEditor() const { return jsonEditor_; }

    /// Opens the save-as dialog, as the second header button does.
    void openSaveAs();
    /// Opens a fresh JSON editor on the draft, as "Edit as text (JSON)…" does.
    void openJSONEditor();

    /// What the rows' conditions read, taken once per refresh.
    struct State {
        const DeviceConfig& draft;
        const ConfigSession& session;
        SensorMode mode;

        int operator[](VeltoParam p) const { return draft[p]; }
        bool unsupported(VeltoParam p) const;
        bool helloKnown() const;
        /// The hello is known and lacks the config-pages or the strikes capability.
        bool lacksStrikes() const;
    };
    using Condition = std::function<bool(const State&)>;

private:
    struct Row {
        QWidget* widget;
        Condition shown;
    };

    void buildHeader();
    void buildTitleRows(Card* card);
    void buildConnectionRows(Card* card);
    void buildSummary();
    void buildPlaySection();
    void buildTiltStrikeRows(Card* card);
    void buildTiltRows(Card* card);
    void buildNotesSection();
    void buildMotionSection();
    void buildTapsSection();
    void buildStrikeNoteRows(Card* card);
    void buildFlickSection();
    void buildDataSection();

    /// Adds `widget` to `card`, shown while `shown` holds (always without one).
    QWidget* addRow(Card* card, QWidget* widget, Condition shown);
    template <class W> W* add(Card* card, W* widget, Condition shown = {}) {
        addRow(card, widget, std::move(shown));
        return widget;
    }
    /// Adds the firmware note naming `version`, shown while `shown` holds and a hello is known.
    void addFirmwareNote(Card* card, const char* version, Condition shown);
    QPushButton* addLevelButton(Card* card, Condition shown);

    void refresh();
    void refreshTitle();
    void refreshConnection(const State& state);
    void refreshRawRows();
    void saveAs(const QString& name);

    SoundEditing& sound_;
    DeviceLink& link_;
    PresetErrorAlert* errors_ = nullptr;
    std::vector<Row> rows_;
    std::vector<ParamControl*> controls_;
    std::vector<ParamControl*> rawRows_;

    ElidedLabel* headline_ = nullptr;
    QLabel* unsaved_ = nullptr;
    QPushButton* save_ = nullptr;
    QPushButton* saveAs_ = nullptr;
    QPushButton* restore_ = nullptr;
    ToggleSwitch* live_ = nullptr;
    QWidget* applyRow_ = nullptr;
    QPushButton* apply_ = nullptr;
    QPushButton* revert_ = nullptr;
    QPushButton* read_ = nullptr;
    QLabel* note_ = nullptr;
    RoutingList* summary_ = nullptr;
    ZoneStrip* zoneStrip_ = nullptr;
    std::vector<QPushButton*> levelButtons_;
    QLabel* playFooter_ = nullptr;
    QToolButton* everyParameter_ = nullptr;
    QWidget* rawList_ = nullptr;
    QPushButton* json_ = nullptr;
    QPointer<SaveAsDialog> saveAsDialog_;
    QPointer<ConfigJSONEditor> jsonEditor_;
};

} // namespace veltoria
