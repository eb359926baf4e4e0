#pragma once

#include "app/look/grouped_form.h"

#include <QString>

#include <optional>

namespace veltoria {

/// The Settings tab's "About" page: what the instrument is, the application's version, the
/// hardware it is built from and the licence. Its window title is the page's title.
class AboutView : public GroupedForm {
    Q_OBJECT

public:
    explicit AboutView(QWidget* parent = nullptr);

    /// "<short version> (<build number>)", each part "?" when missing or empty.
    static QString versionText(const std::optional<QString>& shortVersion,
                               const std::optional<QString>& buildNumber);
    /// The version of this build.
    static QString version();
    /// The licence section's text: the terms, and where the licence and the source are.
    static QString licenceText();
};

} // namespace veltoria
