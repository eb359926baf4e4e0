/*
 * Builds the About page as three cards on a grouped form: an introduction headed by the mark and a
 * version line, a hardware section, and the licence terms. The version line and the licence text
 * can both be selected with the mouse, so a user can copy them. version() takes the build's
 * version macros and formats them through versionText.
 */
#include "app/shell/about_view.h"

#include "app/look/color.h"
#include "app/look/typography.h"
#include "app/look/veltoria_icon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace veltoria {

namespace {

QWidget* header() {
    QLabel* version = Typography::label(QStringLiteral("Version ") + AboutView::version(),
                                        TextStyle::body, Color::secondary());
    // The object name lets the label be found by name, for example with findChild.
    version->setObjectName(QStringLiteral("version"));
    version->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return markHeader(48, TextStyle::title2, 4, version);
}

} // namespace

AboutView::AboutView(QWidget* parent) : GroupedForm(parent) {
    setWindowTitle(QStringLiteral("About"));

    Card* intro = addSection();
    intro->addWidget(header());
    intro->addWidget(Typography::label(
        QStringLiteral("Veltoria is a small instrument that turns touch and movement into MIDI. "
                       "Slide along its touch strip, tilt, turn, tap or strike it, and it plays "
                       "any synth or music app over a USB cable.")));
    intro->addWidget(Typography::label(
        QStringLiteral("This app chooses Veltoria's sound, shows its sensors live and lets you "
                       "fine-tune every mapping."),
        TextStyle::body, Color::secondary()));

    Card* hardware = addSection(QStringLiteral("Hardware"));
    hardware->addWidget(Typography::label(QStringLiteral(
        "Veltoria is built from a Bela capacitive touch-strip sensor and a Seeed Studio XIAO "
        "nRF52840 Sense board with a motion sensor (accelerometer and gyroscope), and connects "
        "as a standard USB MIDI device.")));
    hardware->addWidget(Typography::label(
        QStringLiteral("Development build: the SysEx ID 0x7D and USB IDs 1209:0002/1209:0003 "
                       "are test identifiers."),
        TextStyle::caption, Color::secondary()));

    // Named and made selectable in the same way as the version label.
    Card* licence = addSection(QStringLiteral("License"));
    QLabel* terms = Typography::label(licenceText());
    terms->setObjectName(QStringLiteral("licence"));
    terms->setTextInteractionFlags(Qt::TextSelectableByMouse);
    licence->addWidget(terms);
}

QString AboutView::licenceText() {
    return QStringLiteral(
        "Veltoria is free software under the MIT License: you may use, copy, change and share "
        "it, provided the copyright and license notice stay with it. It comes without any "
        "warranty. The license's full text is the file LICENSE at the top of Veltoria's source "
        "code, which is published in the Veltoria project repository; the README.md beside it "
        "says how to build and run the application.");
}

// Each part stands alone. For example, ("1.4", "") gives "1.4 (?)", and (nullopt, "212") gives "?
// (212)".
QString AboutView::versionText(const std::optional<QString>& shortVersion,
                               const std::optional<QString>& buildNumber) {
    // A value that is absent and a value that is present but empty are treated the same.
    const auto part = [](const std::optional<QString>& value) {
        return value && !value->isEmpty() ? *value : QStringLiteral("?");
    };
    return part(shortVersion) + QStringLiteral(" (") + part(buildNumber) + QStringLiteral(")");
}

QString AboutView::version() {
    // Both optionals always hold a value here, so a part shows "?" only when its macro expands to
    // an empty string.
    return versionText(QStringLiteral(VELTORIA_VERSION), QStringLiteral(VELTORIA_BUILD_NUMBER));
}

} // namespace veltoria
