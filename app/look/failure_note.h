#pragma once

#include "app/look/typography.h"

#include <QColor>
#include <QString>
#include <QWidget>

class QLabel;

namespace veltoria {

class IconLabel;

/// A failure told to the user: its first sentence, what failed, beside a warning symbol in the
/// failure's colour; the sentences after it, what to do about it, below in the normal text
/// colour, so that the advice reads as advice and not as more of the error.
class FailureNote : public QWidget {
    Q_OBJECT

public:
    /// The two parts of a failure text.
    struct Parts {
        QString statement;
        QString help;
        bool operator==(const Parts&) const = default;
    };

    /// `text` cut after its first sentence (the first full stop followed by a space): the
    /// statement up to and with that stop, and the rest as help; all of it is the statement
    /// when it is one sentence.
    static Parts split(const QString& text);

    FailureNote(const QColor& color, TextStyle style, QWidget* parent = nullptr);

    /// Shows `text`, split as above; redraws only when it differs. Main thread only.
    void setText(const QString& text);
    /// The whole text shown.
    QString text() const { return text_; }
    IconLabel* statementLabel() const { return statement_; }
    /// The help's label; hidden while the text has no help.
    QLabel* helpLabel() const { return help_; }

private:
    QString text_;
    IconLabel* statement_;
    QLabel* help_;
};

} // namespace veltoria
