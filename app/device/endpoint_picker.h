#pragma once

#include "kit/link/midi_client.h"

#include <QString>
#include <QWidget>

#include <cstdint>
#include <optional>
#include <vector>

class QComboBox;
class QLabel;

namespace veltoria {

/// A labelled chooser of one MIDI endpoint or none: "None" first, then one option per endpoint
/// in list order. It shows what the caller gives it and reports only the user's choices.
class EndpointPicker : public QWidget {
    Q_OBJECT

public:
    explicit EndpointPicker(const QString& title, QWidget* parent = nullptr);

    /// The option text of an endpoint: its title (with " (offline)" when offline), then
    /// "Bluetooth" when on Bluetooth, then "port " and its index plus one when the index is
    /// known, joined by " · ".
    static QString label(const MIDIEndpointInfo& endpoint);

    QString title() const;
    /// The label before the chooser, for lining it up with the form's other rows.
    QLabel* titleLabel() const { return title_; }
    /// Shows `endpoints` as the options and `selection` as the chosen one. Rebuilds the options
    /// only when the list differs and never emits `chosen`. A selection that is not among the
    /// endpoints shows no option chosen. Main thread only.
    void setChoices(const std::vector<MIDIEndpointInfo>& endpoints,
                    std::optional<std::int32_t> selection);
    /// The id of the option shown; none for "None" or no option.
    std::optional<std::int32_t> selection() const;
    QComboBox* comboBox() const { return box_; }

signals:
    /// The user chose an option: the endpoint's id, or none for "None".
    void chosen(std::optional<std::int32_t> id);

private:
    int indexOf(std::optional<std::int32_t> selection) const;

    QLabel* title_;
    QComboBox* box_;
    std::vector<MIDIEndpointInfo> endpoints_;
};

} // namespace veltoria
