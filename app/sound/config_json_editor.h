#pragma once

#include <QDialog>

class QPlainTextEdit;
class QPushButton;

namespace veltoria {

class SoundEditing;
class IconLabel;

/// The sheet that shows the sound being edited as preset JSON text and takes the edited text
/// back into the draft with "Use". It changes nothing but the draft: the decoded name and id
/// are ignored, nothing is saved or sent. A text that does not decode leaves the draft alone,
/// keeps the sheet open and says why. Each sheet starts from the draft as it is when created.
class ConfigJSONEditor : public QDialog {
    Q_OBJECT

public:
    static constexpr QSize minimumSheetSize{520, 560};

    /// The text is the draft under the name of what is being edited ("Current sound" when it
    /// has none) with a fresh id; empty when that cannot be written out. Main thread only.
    explicit ConfigJSONEditor(SoundEditing& sound, QWidget* parent = nullptr);

    QPlainTextEdit* editor() const { return text_; }
    /// The message under the text; hidden while there is none.
    IconLabel* errorLabel() const { return error_; }
    QPushButton* useButton() const { return use_; }
    QPushButton* cancelButton() const { return cancel_; }

    /// Decodes the text: on success the draft becomes its sound and the sheet closes; otherwise
    /// the message says why and the sheet stays.
    void use();

private:
    SoundEditing& sound_;
    QPlainTextEdit* text_;
    IconLabel* error_;
    QPushButton* use_;
    QPushButton* cancel_;
};

} // namespace veltoria
