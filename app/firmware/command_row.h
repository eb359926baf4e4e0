#pragma once

#include <QString>
#include <QWidget>

class QLabel;
class QPushButton;

namespace veltoria {

/// One command line of the flashing assistant: its title, the command in a fixed-pitch font
/// that can be selected, and a button that copies it to the clipboard as plain text.
class CommandRow : public QWidget {
    Q_OBJECT

public:
    CommandRow(const QString& title, const QString& command, QWidget* parent = nullptr);

    QString title() const;
    QString command() const;
    /// Shows another command line (the same title). Main thread only.
    void setCommand(const QString& command);
    QPushButton* copyButton() const { return copy_; }

private:
    QLabel* title_;
    QLabel* command_;
    QPushButton* copy_;
};

} // namespace veltoria
