#include "app/sound/sound_dialogs.h"

#include "app/look/color.h"
#include "app/look/typography.h"
#include "app/look/veltoria_stage.h"
#include "app/model/app_model.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace veltoria {

SaveAsDialog::SaveAsDialog(const QString& title, const QString& name, QWidget* parent)
    : QDialog(parent), name_(new QLineEdit(name)), save_(new QPushButton(QStringLiteral("Save"))),
      cancel_(new QPushButton(QStringLiteral("Cancel"))) {
    setWindowTitle(title);
    setPalette(stagePalette());
    name_->setPlaceholderText(QStringLiteral("Name"));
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

PresetErrorAlert::PresetErrorAlert(AppModel& model, QWidget* view)
    : QObject(view), model_(model), view_(view) {
}

void PresetErrorAlert::sync() {
    const std::optional<std::string>& error = model_.sound().presetError();
    if (!error || alert_) {
        return;
    }
    alert_ = new QMessageBox(QMessageBox::Warning, QStringLiteral("Preset"),
                             QString::fromStdString(*error), QMessageBox::Ok, view_);
    alert_->setTextFormat(Qt::PlainText);
    alert_->setPalette(stagePalette()); // a window of its own inherits no palette
    alert_->setAttribute(Qt::WA_DeleteOnClose);
    // OK, Escape or closing the window: the error is read.
    connect(alert_, &QMessageBox::finished, this,
            [this] { model_.sound().setPresetError(std::nullopt); });
    alert_->open();
}

} // namespace veltoria
