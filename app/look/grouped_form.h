#pragma once

#include "app/look/card.h"

#include <QScrollArea>
#include <QString>

class QLabel;
class QVBoxLayout;

namespace veltoria {

/// A scrolling page of sections on the black ground, each an optional header over a card of
/// rows: the desktop form of a grouped settings page.
class GroupedForm : public QScrollArea {
    Q_OBJECT

public:
    explicit GroupedForm(QWidget* parent = nullptr);

    /// Appends a section and returns its card, to which the caller adds the rows. An empty
    /// header gives a section without one.
    Card* addSection(const QString& header = {});
    /// Appends a section under a header of the caller's own (a row with more than the title);
    /// null gives a section without one.
    Card* addSection(QWidget* header);

    /// A section title in the style of the headers.
    static QLabel* headerLabel(const QString& text);
    /// Puts an explanatory note in the small secondary style under the last section's card and
    /// returns it. Main thread only.
    QLabel* addFooter(const QString& text);

private:
    QVBoxLayout* column_;
};

} // namespace veltoria
