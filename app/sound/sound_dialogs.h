#pragma once

#include <QDialog>
#include <QMessageBox>
#include <QObject>
#include <QPointer>

class QLineEdit;
class QPushButton;

namespace veltoria {

class SoundEditing;

/// The sound editor's question for the name of a new preset: a name field, "Save" and
/// "Cancel". It reports the name exactly as typed; trimming and refusing a blank name is the
/// model's.
class SaveAsDialog : public QDialog {
    Q_OBJECT

public:
    /// `title` is "Save preset" for a new preset, else "Save as new preset"; the field starts
    /// with `name`.
    SaveAsDialog(const QString& title, const QString& name, QWidget* parent = nullptr);

    QLineEdit* nameField() const { return name_; }
    QPushButton* saveButton() const { return save_; }
    QPushButton* cancelButton() const { return cancel_; }

signals:
    /// "Save" was pressed; the dialog closes.
    void saved(const QString& name);

private:
    QLineEdit* name_;
    QPushButton* save_;
    QPushButton* cancel_;
};

/// Shows the sound editing's preset error in an alert titled "Preset" whenever one is there and no
/// alert is open; closing the alert clears the error. Owned by the view it opens over.
class PresetErrorAlert : public QObject {
    Q_OBJECT

public:
    PresetErrorAlert(SoundEditing& sound, QWidget* view);

    /// Opens the alert when the sound editing holds an error and none is open. Main thread only.
    void sync();
    /// The open alert; null while none is.
    QMessageBox* alert() const { return alert_; }

private:
    SoundEditing& sound_;
    QWidget* view_;
    QPointer<QMessageBox> alert_;
};

} // namespace veltoria
