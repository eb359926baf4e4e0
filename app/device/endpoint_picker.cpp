/*
 * Pairs a title label with a combo box listing "None" followed by one item per endpoint, each item
 * carrying the endpoint's id as its data. setChoices is how the caller changes both the items and
 * the current one, with the box's signals blocked while it does. The box's activated signal, which
 * comes from user interaction, becomes chosen, with the id read back from the current item's data.
 * The stored endpoint list lets setChoices skip rebuilding when nothing changed and lets indexOf
 * turn an id into a row, offset by one for "None".
 */
#include "app/device/endpoint_picker.h"

#include "app/look/focus_ring.h"
#include "app/look/typography.h"
#include "app/look/wheel_guard.h"
#include "kit/base/format.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QStringList>

namespace veltoria {

EndpointPicker::EndpointPicker(const QString& title, QWidget* parent)
    : QWidget(parent), title_(Typography::label(title)), box_(new QComboBox) {
    title_->setWordWrap(false);
    box_->setObjectName(QStringLiteral("endpoints"));
    WheelGuard::guard(box_);
    FocusRing::install(box_, FocusRing::fieldRadius);
    box_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    box_->setMinimumContentsLength(16);
    box_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // "None" carries no data, which is how selection() tells it apart from an endpoint.
    box_->addItem(QStringLiteral("None"));
    title_->setBuddy(box_);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(title_);
    row->addWidget(box_, 1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    // `activated` comes only from the user, never from setChoices.
    connect(box_, &QComboBox::activated, this, [this](int) { emit chosen(selection()); });
}

// For example, an offline Bluetooth endpoint titled "Veltoria" with port index 1 reads "Veltoria
// (offline) · Bluetooth · port 2". The index is widened to long long before one is added.
QString EndpointPicker::label(const MIDIEndpointInfo& endpoint) {
    QString name = QString::fromStdString(endpoint.title());
    if (endpoint.isOffline) {
        name += QStringLiteral(" (offline)");
    }
    QStringList parts = {name};
    if (endpoint.isBluetooth) {
        parts << QStringLiteral("Bluetooth");
    }
    if (endpoint.portIndex) {
        parts << QStringLiteral("port ") +
                     QString::fromStdString(formatInteger(*endpoint.portIndex + 1LL));
    }
    return parts.join(QStringLiteral(" \u00B7 "));
}

QString EndpointPicker::title() const {
    return title_->text();
}

void EndpointPicker::setChoices(const std::vector<MIDIEndpointInfo>& endpoints,
                                std::optional<std::int32_t> selection) {
    // Silences every signal of the box for the rest of this call, including those from clear and
    // setCurrentIndex.
    const QSignalBlocker blocker(box_);
    // Rebuilding only on a changed list leaves the items untouched on the many refreshes that
    // bring the same endpoints.
    if (endpoints != endpoints_) {
        endpoints_ = endpoints;
        box_->clear();
        box_->addItem(QStringLiteral("None"));
        for (const MIDIEndpointInfo& endpoint : endpoints_) {
            box_->addItem(label(endpoint), QVariant::fromValue<qint32>(endpoint.id));
        }
    }
    // An unlisted id gives -1, which clears the current item so no option shows as chosen.
    const int index = indexOf(selection);
    if (box_->currentIndex() != index) {
        box_->setCurrentIndex(index);
    }
}

std::optional<std::int32_t> EndpointPicker::selection() const {
    const QVariant id = box_->currentData();
    // Invalid data means "None" is current or no item is current at all.
    if (!id.isValid()) {
        return std::nullopt;
    }
    return id.value<qint32>();
}

int EndpointPicker::indexOf(std::optional<std::int32_t> selection) const {
    if (!selection) {
        return 0;
    }
    for (std::size_t i = 0; i < endpoints_.size(); ++i) {
        if (endpoints_[i].id == *selection) {
            return static_cast<int>(i) + 1;
        }
    }
    // An id no longer listed: no option stands for it.
    return -1;
}

} // namespace veltoria
