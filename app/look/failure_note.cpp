#include "app/look/failure_note.h"

#include "app/look/icon_label.h"
#include "app/look/widget_sync.h"

#include <QFontMetrics>
#include <QLabel>
#include <QVBoxLayout>

namespace veltoria {

namespace {

// Between the symbol and the statement, as an icon label has it.
constexpr int symbolGap = 6;

} // namespace

FailureNote::Parts FailureNote::split(const QString& text) {
    const qsizetype stop = text.indexOf(QStringLiteral(". "));
    if (stop < 0) {
        return {text, QString()};
    }
    return {text.left(stop + 1), text.mid(stop + 2).trimmed()};
}

FailureNote::FailureNote(const QColor& color, TextStyle style, QWidget* parent)
    : QWidget(parent),
      statement_(new IconLabel(QStringLiteral("exclamationmark.triangle"), QString(), style)),
      help_(Typography::label(QString(), style)) {
    statement_->setColor(color);
    // Its text wraps across the width it is given; a card would otherwise leave an empty note
    // at its own narrow width.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addWidget(statement_);
    column->addWidget(help_);
    help_->hide();
}

void FailureNote::setText(const QString& text) {
    if (text == text_) {
        return;
    }
    text_ = text;
    // Under the statement's text, not under its symbol, which is as tall as a line of it.
    const int indent = QFontMetrics(statement_->textLabel()->font()).height() + symbolGap;
    help_->setContentsMargins(indent, 0, 0, 0);
    const Parts parts = split(text);
    statement_->setText(parts.statement);
    syncText(help_, parts.help);
    syncShown(help_, !parts.help.isEmpty());
}

} // namespace veltoria
