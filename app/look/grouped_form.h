#pragma once

#include "app/look/card.h"
#include "app/look/column_page.h"

#include <QString>

class QLabel;

namespace veltoria {

class LabelColumn;

/// A scrolling page of sections on the black ground, each an optional header over a card of
/// rows: the desktop form of a grouped settings page, in the window's one content column.
class GroupedForm : public ColumnPage {
    Q_OBJECT

public:
    explicit GroupedForm(QWidget* parent = nullptr);

    /// Appends a section and returns its card, to which the caller adds the rows. An empty
    /// header gives a section without one.
    Card* addSection(const QString& header = {});
    /// Appends a section under a header of the caller's own (a row with more than the title);
    /// null gives a section without one.
    Card* addSection(QWidget* header);

    /// Appends a widget that stands on its own, outside any card (a card of its own, say).
    void addWidget(QWidget* widget);

    /// A section title in the style of the headers.
    static QLabel* headerLabel(const QString& text);
    /// Puts an explanatory note in the small secondary style under the last section's card and
    /// returns it. Main thread only.
    QLabel* addFooter(const QString& text);
    /// Puts a row's label into the form's one label column: every label given here takes the
    /// widest one's width, so the fields beside them start at one place in every section.
    void alignRowLabel(QWidget* label);

private:
    /// Space between what is there and what comes next.
    void separate();

    LabelColumn* labels_;
};

} // namespace veltoria
