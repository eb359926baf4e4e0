/*
 * Shows the configuration session as a column of lines. The phase comes first, with an icon and a
 * colour. Then come the firmware and board lines from the hello, a note when the instrument does
 * not keep settings, a note when it restarted, and the request awaiting a reply. The caption lines
 * start hidden; refresh, driven by a refresh gate following the link, shows each one only while
 * the session holds the data behind it. The static formatters build the line texts, and showPhase
 * remembers the last phase so the icon label is only redrawn when the phase changes.
 */
#include "app/device/status_row.h"

#include "app/look/color.h"
#include "app/look/icon_label.h"
#include "app/look/refresh_gate.h"
#include "app/look/typography.h"
#include "app/look/widget_sync.h"
#include "app/model/device_link.h"
#include "kit/base/format.h"

#include <QLabel>
#include <QVBoxLayout>

namespace veltoria {

namespace {

using PhaseKind = ConfigSession::Phase::Kind;

QString decimal(long long value) {
    return QString::fromStdString(formatInteger(value));
}

// Every caption line starts hidden; refresh decides which ones to show.
QLabel* captionLine(const QString& name, const QColor& color) {
    QLabel* label = Typography::label({}, TextStyle::caption, color);
    label->setObjectName(name);
    label->hide();
    return label;
}

} // namespace

StatusRow::StatusRow(DeviceLink& link, QWidget* parent)
    : QWidget(parent), link_(link), phase_(new IconLabel({}, {})),
      firmware_(captionLine(QStringLiteral("firmwareLine"), Color::secondary())),
      board_(captionLine(QStringLiteral("boardLine"), Color::secondary())),
      persistentNote_(captionLine(QStringLiteral("persistentNote"), Color::secondary())),
      restartNote_(captionLine(QStringLiteral("restartNote"), Color::Veltoria::amber())),
      pending_(captionLine(QStringLiteral("pendingLine"), Color::secondary())) {
    phase_->setObjectName(QStringLiteral("phase"));
    persistentNote_->setText(
        QStringLiteral("Veltoria keeps settings until it's unplugged or reset; save sounds as "
                       "presets to keep them."));
    restartNote_->setText(QStringLiteral("Veltoria restarted since the last connection, so its "
                                         "settings went back to defaults."));

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    for (QWidget* line : {static_cast<QWidget*>(phase_), static_cast<QWidget*>(firmware_),
                          static_cast<QWidget*>(board_), static_cast<QWidget*>(persistentNote_),
                          static_cast<QWidget*>(restartNote_), static_cast<QWidget*>(pending_)}) {
        column->addWidget(line);
    }
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);

    auto* gate = new RefreshGate(this, [this] { refresh(); });
    gate->follow(&link_, &DeviceLink::changed);
    refresh();
}

// A hello with protocol version 3 and boot ID 41 ends in " · protocol v3 · boot ID 41"; a PCM
// synth build adds " (debug synth build)" after the firmware string.
QString StatusRow::firmwareLine(const VeltoReply::Hello& hello) {
    QString text = QStringLiteral("Firmware ") + QString::fromStdString(hello.firmwareString());
    if (hello.isPCMSynthBuild()) {
        text += QStringLiteral(" (debug synth build)");
    }
    return text + QStringLiteral(" \u00B7 protocol v") + decimal(hello.protocolVersion) +
           QStringLiteral(" \u00B7 boot ID ") + decimal(hello.bootID);
}

QString StatusRow::boardLine(const VeltoReply::Hello& hello) {
    return QStringLiteral("Board: ") +
           (hello.hasMotionSensor() ? QStringLiteral("motion sensor fitted")
                                    : QStringLiteral("no motion sensor (touch strip only)")) +
           QStringLiteral(" \u00B7 microphone: ") +
           (hello.hasMicrophone() ? QStringLiteral("test capture available")
                                  : QStringLiteral("not used"));
}

// For example, request 7 reads "Waiting for reply to request 7…".
QString StatusRow::pendingLine(int requestID) {
    return QStringLiteral("Waiting for reply to request ") + decimal(requestID) +
           QStringLiteral("\u2026");
}

void StatusRow::refresh() {
    const ConfigSession& session = link_.session();
    showPhase(session.phase());

    const std::optional<VeltoReply::Hello>& hello = session.hello();
    // Texts change only when there is a hello; without one the lines keep their last text but are
    // hidden just below.
    if (hello) {
        syncText(firmware_, firmwareLine(*hello));
        syncText(board_, boardLine(*hello));
    }
    syncShown(firmware_, hello.has_value());
    syncShown(board_, hello.has_value());
    // Shown only with a hello whose persistent() is false; with no hello the note stays hidden.
    syncShown(persistentNote_, hello && !hello->persistent());
    // Depends on the session alone, not on the hello, so it can show before a hello arrives.
    syncShown(restartNote_, session.deviceRestarted());

    const std::optional<ConfigSession::Pending>& pending = session.pending();
    if (pending) {
        // As with the hello lines, the text is set only when a request is pending, and the line
        // hides otherwise.
        syncText(pending_, pendingLine(pending->id));
    }
    syncShown(pending_, pending.has_value());
}

void StatusRow::showPhase(const ConfigSession::Phase& phase) {
    // Comparing with the phase last shown skips the icon label's setters when nothing changed.
    if (shownPhase_ == phase) {
        return;
    }
    shownPhase_ = phase;
    switch (phase.kind) {
    case PhaseKind::disconnected:
        phase_->setImage(QStringLiteral("circle"));
        phase_->setText(QStringLiteral("Not connected"));
        phase_->setColor(Color::secondary());
        break;
    case PhaseKind::handshaking:
        phase_->setImage(QStringLiteral("hourglass"));
        phase_->setText(QStringLiteral("Connecting\u2026"));
        phase_->setColor(QColor()); // the surrounding foreground
        break;
    case PhaseKind::ready:
        phase_->setImage(QStringLiteral("checkmark.circle.fill"));
        phase_->setText(QStringLiteral("Connected"));
        phase_->setColor(Color::Veltoria::connected());
        break;
    case PhaseKind::failed:
        phase_->setImage(QStringLiteral("xmark.octagon"));
        // A failed phase shows the session's own failure text rather than a fixed label.
        phase_->setText(QString::fromStdString(phase.text));
        phase_->setColor(Color::red());
        break;
    }
}

} // namespace veltoria
