#pragma once

#include "app/look/grouped_form.h"

#include <QString>

namespace veltoria {

/// A page whose real content arrives in a later version: its title and one quiet line on the
/// shared ground. Its window title is the page's title.
class PlaceholderPage : public GroupedForm {
    Q_OBJECT

public:
    static QString comingLater() { return QStringLiteral("Coming in a later version"); }

    explicit PlaceholderPage(const QString& title, QWidget* parent = nullptr);
};

} // namespace veltoria
