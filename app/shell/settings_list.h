#pragma once

#include "app/look/grouped_form.h"
#include "app/model/app_model.h"

#include <QAbstractButton>
#include <QString>

#include <optional>

class QLabel;

namespace veltoria {

/// One row of the Settings list: a link to a page, showing the page's symbol, its title and,
/// when it has one, a subtitle below. Pressing it emits `clicked()`; Return and Enter press it,
/// as Space does.
class SettingsRow : public QAbstractButton {
    Q_OBJECT

public:
    SettingsRow(SettingsPage page, const QString& title, const std::optional<QString>& subtitle,
                const QString& symbol, QWidget* parent = nullptr);

    SettingsPage page() const { return page_; }
    QString title() const;
    /// The subtitle's label; null when the row has none (no empty line either).
    QLabel* subtitleLabel() const { return subtitle_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    SettingsPage page_;
    QLabel* title_;
    QLabel* subtitle_ = nullptr;
};

/// The root of the Settings navigation: what is known of the connected hardware (with battery
/// and Bluetooth controls) and a row for each page. A row asks the model to open its page by
/// appending it to the navigation path.
class SettingsList : public GroupedForm {
    Q_OBJECT

public:
    explicit SettingsList(AppModel& model, QWidget* parent = nullptr);

    /// Builds the row of one page; following it appends the page to the model's path.
    SettingsRow* row(SettingsPage page, const QString& title,
                     const std::optional<QString>& subtitle, const QString& symbol);
    /// The row of `page`.
    SettingsRow* rowOf(SettingsPage page) const;
    /// The Bluetooth controls and the pairing button, shown while the firmware has Bluetooth MIDI.
    QWidget* bluetoothPanel() const { return bluetooth_; }

private:
    /// `card`, made to hold rows.
    static Card* rowCard(Card* card);
    void buildHardwareSection();
    void refresh();

    AppModel& model_;
    DeviceLink& link_;
    QWidget* bluetooth_ = nullptr;
};

} // namespace veltoria
