/*
 * Builds the configuration-data dialog. The draft is written once as preset JSON into a monospaced
 * editor, and use() decodes the edited text back. A failed decode shows its message in the red
 * label and keeps the dialog open; a successful one replaces only the draft's config and accepts.
 */
#include "app/sound/config_json_editor.h"

#include "app/look/capsule_button.h"
#include "app/look/color.h"
#include "app/look/icon_label.h"
#include "app/look/typography.h"
#include "app/model/sound_editing.h"
#include "kit/sound/preset.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace veltoria {

namespace {

// The draft as the editor's text: named after what is being edited, with a fresh id.
QString draftText(const SoundEditing& sound) {
    // A fresh random id is made on each opening; use() ignores it.
    const Preset preset{Uuid::random(), sound.editingName().value_or("Current sound"),
                        sound.draft()};
    const Result<std::string> text = preset.jsonData();
    // A write failure leaves the editor empty rather than raising an error.
    return text ? QString::fromStdString(*text) : QString();
}

} // namespace

ConfigJSONEditor::ConfigJSONEditor(SoundEditing& sound, QWidget* parent)
    : QDialog(parent), sound_(sound), text_(new QPlainTextEdit),
      error_(
          new IconLabel(QStringLiteral("exclamationmark.triangle"), QString(), TextStyle::callout)),
      use_(new PrimaryButton(QStringLiteral("Use"))),
      cancel_(new SecondaryButton(QStringLiteral("Cancel"))) {
    setWindowTitle(QStringLiteral("Configuration data"));
    setMinimumSize(minimumSheetSize);

    text_->setFont(Typography::monospaced(TextStyle::callout));
    // Long JSON lines scroll sideways instead of wrapping.
    text_->setLineWrapMode(QPlainTextEdit::NoWrap);
    text_->setPlainText(draftText(sound_));
    error_->setColor(Color::red());
    // Shown only after a failed use().
    error_->hide();

    auto* buttons = new QDialogButtonBox;
    buttons->addButton(cancel_, QDialogButtonBox::RejectRole);
    buttons->addButton(use_, QDialogButtonBox::AcceptRole);
    // Use goes to use() rather than to the box's accept role, so a text that fails to decode
    // cannot close the dialog.
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    connect(use_, &QPushButton::clicked, this, &ConfigJSONEditor::use);

    auto* column = new QVBoxLayout(this);
    column->setSpacing(8);
    column->addWidget(Typography::label(windowTitle(), TextStyle::headline));
    column->addWidget(text_, 1);
    column->addWidget(error_);
    column->addWidget(Typography::label(
        QStringLiteral("Change any value and press Use. Missing keys take firmware defaults; "
                       "unknown keys and out-of-range values are refused."),
        TextStyle::caption, Color::secondary()));
    column->addWidget(buttons);
    // Return presses it; only now that the button is inside the dialog.
    use_->setDefault(true);
}

void ConfigJSONEditor::use() {
    // The whole text is decoded on each press; the error string is shown unchanged.
    const Result<Preset> preset = Preset::fromEditedText(text_->toPlainText().toStdString());
    if (!preset) {
        error_->setText(QString::fromStdString(preset.error()));
        error_->show();
        return;
    }
    // Only the sound: the edited preset keeps its own name and identity.
    sound_.setDraft(preset->config);
    accept();
}

} // namespace veltoria
