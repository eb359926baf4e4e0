#include "app/sound/sound_dialogs.h"

#include "app/look/alert_box.h"
#include "app/look/capsule_button.h"
#include "app/look/color.h"
#include "app/look/typography.h"
#include "app/model/sound_editing.h"

#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace veltoria {

namespace {

constexpr int nameFieldCharacters = 52;

} // namespace

SaveAsDialog::SaveAsDialog(const QString& title, const QString& name, QWidget* parent)
    : QDialog(parent), name_(new QLineEdit(name)), save_(new PrimaryButton(QStringLiteral("Save"))),
      cancel_(new SecondaryButton(QStringLiteral("Cancel"))) {
    setWindowTitle(title);
    name_->setPlaceholderText(QStringLiteral("Name"));
    // A suggested name is chosen, so that typing replaces it.
    name_->selectAll();
    // Room for a name of several words, as the field's own default is not.
    name_->setMinimumWidth(QFontMetrics(name_->font()).averageCharWidth() * nameFieldCharacters);
    auto* buttons = new QDialogButtonBox;
    buttons->addButton(cancel_, QDialogButtonBox::RejectRole);
    buttons->addButton(save_, QDialogButtonBox::AcceptRole);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    connect(save_, &QPushButton::clicked, this, [this] {
        emit saved(name_->text());
        accept();
    });

    auto* column = new QVBoxLayout(this);
    QLabel* heading = Typography::label(title, TextStyle::headline);
    column->addWidget(heading);
    column->addWidget(name_);
    column->addWidget(Typography::label(QStringLiteral("Saved on this computer under My presets."),
                                        TextStyle::footnote, Color::secondary()));
    column->addWidget(buttons);
    // Return presses it; only now that the button is inside the dialog.
    save_->setDefault(true);
}

PresetErrorAlert::PresetErrorAlert(SoundEditing& sound, QWidget* view)
    : QObject(view), sound_(sound), view_(view) {
}

void PresetErrorAlert::sync() {
    const std::optional<std::string>& error = sound_.presetError();
    if (!error || alert_) {
        return;
    }
    alert_ = AlertBox::make(view_, AlertBox::Symbol::warning, QStringLiteral("Preset"),
                            QString::fromStdString(*error));
    AlertBox::addButton(alert_, QStringLiteral("OK"), QMessageBox::AcceptRole);
    alert_->setAttribute(Qt::WA_DeleteOnClose);
    // OK, Escape or closing the window: the error is read.
    connect(alert_, &QMessageBox::finished, this, [this] { sound_.setPresetError(std::nullopt); });
    alert_->open();
}

} // namespace veltoria
