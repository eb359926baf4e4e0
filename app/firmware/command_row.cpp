/*
 * Builds a titled row that holds a selectable command in a fixed-pitch caption font, next to a
 * Copy button. The button's handler reads the label's text at the moment of the click, so
 * setCommand changes what gets copied without any new connection.
 */
#include "app/firmware/command_row.h"

#include "app/look/capsule_button.h"
#include "app/look/typography.h"
#include "app/look/widget_sync.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace veltoria {

CommandRow::CommandRow(const QString& title, const QString& command, QWidget* parent)
    : QWidget(parent), title_(Typography::label(title, TextStyle::callout)),
      command_(Typography::label(command, TextStyle::caption)),
      copy_(new SecondaryButton(QStringLiteral("Copy"))) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addWidget(title_);
    auto* row = new QHBoxLayout;
    command_->setFont(Typography::monospaced(TextStyle::caption));
    command_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    row->addWidget(command_, 1);
    Typography::apply(copy_, TextStyle::footnote);
    row->addWidget(copy_, 0, Qt::AlignTop);
    column->addLayout(row);
    connect(copy_, &QPushButton::clicked, this, [this] {
        QClipboard* clipboard = QGuiApplication::clipboard();
        // The clipboard is cleared first, so any other formats left from an earlier copy are
        // dropped and only the command's plain text remains.
        clipboard->clear();
        clipboard->setText(command_->text());
    });
}

QString CommandRow::title() const {
    return title_->text();
}

QString CommandRow::command() const {
    return command_->text();
}

void CommandRow::setCommand(const QString& command) {
    // Only the command label changes; the title stays as the constructor set it.
    syncText(command_, command);
}

} // namespace veltoria
