#include "app/live/event_list.h"

#include "app/live/tick_label.h"
#include "app/look/color.h"
#include "app/look/typography.h"
#include "app/look/veltoria_stage.h"
#include "kit/live/monitor_texts.h"

#include <QAbstractListModel>
#include <QAccessible>
#include <QFontMetricsF>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QtMath>

namespace veltoria {

namespace {

// The two texts of a row, as roles of the list's model.
constexpr int timeRole = Qt::UserRole;
constexpr int summaryRole = Qt::UserRole + 1;
constexpr int rowPadding = 2;
constexpr int columnGap = 10;

QFont rowFont() {
    return Typography::monospaced(TextStyle::caption);
}

/// Paints a row: the time in the secondary colour, then the summary.
class EventRowDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        // A busy log shows new rows at every tick: each text is measured from its characters
        // rather than laid out twice, and cut short only when it does not fit.
        const QString time = index.data(timeRole).toString();
        QString summary = index.data(summaryRole).toString();
        const QFont font = rowFont();
        const QFontMetricsF metrics(font, painter->device());
        painter->save();
        painter->setFont(font);
        const QRect area = option.rect.adjusted(0, rowPadding, 0, -rowPadding);
        // Each text on one line, centred in the row: drawn from its baseline, which spares the
        // painter laying it out into a rectangle.
        const qreal baseline =
            area.top() + (area.height() - metrics.height()) / 2 + metrics.ascent();
        painter->setPen(Color::secondary());
        painter->drawText(QPointF(area.left(), baseline), time);
        const int summaryLeft = qCeil(lineAdvance(metrics, time)) + columnGap;
        const int room = area.width() - summaryLeft;
        if (lineAdvance(metrics, summary) > room) {
            summary = metrics.elidedText(summary, Qt::ElideRight, room);
        }
        painter->setPen(option.palette.color(QPalette::Text));
        painter->drawText(QPointF(area.left() + summaryLeft, baseline), summary);
        painter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override {
        return {200, QFontMetrics(rowFont()).height() + 2 * rowPadding};
    }
};

} // namespace

/// The monitor's log as list rows, newest first, read in place.
class MonitorHistoryModel final : public QAbstractListModel {
public:
    explicit MonitorHistoryModel(const MonitorModel& monitor, QObject* parent)
        : QAbstractListModel(parent), monitor_(monitor) {}

    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : static_cast<int>(monitor_.history.size());
    }

    QVariant data(const QModelIndex& index, int role) const override {
        const auto& history = monitor_.history;
        const auto row = static_cast<std::size_t>(index.row());
        if (!index.isValid() || row >= history.size()) {
            return {};
        }
        const MIDIEvent& event = history[history.size() - 1 - row];
        switch (role) {
        case timeRole:
            return QString::fromStdString(
                MonitorTexts::eventTime(event.hostTime, history.front().hostTime));
        case summaryRole:
        case Qt::DisplayRole:
            return QString::fromStdString(event.message.summary());
        default:
            return {};
        }
    }

    /// The log changed: every row may read differently.
    void reload() {
        beginResetModel();
        endResetModel();
    }

private:
    const MonitorModel& monitor_;
};

EventList::EventList(const MonitorModel& monitor, QWidget* parent)
    : QListView(parent), monitor_(monitor), model_(new MonitorHistoryModel(monitor, this)) {
    setModel(model_);
    setItemDelegate(new EventRowDelegate(this));
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    veltoriaGround(this);
    refresh();
}

void EventList::refresh() {
    const auto& history = monitor_.history;
    const Shown now =
        history.empty() ? Shown{} : Shown{history.size(), history.front().id, history.back().id};
    if (now == shown_) {
        return;
    }
    const bool sameLength = now.size == shown_.size;
    shown_ = now;
    // A full log stays as long while its rows move on: the rows on screen are only drawn again,
    // reading the log in place, instead of being laid out afresh at every tick. Assistive
    // technology, when one listens, hears of every change.
    if (sameLength && !QAccessible::isActive()) {
        viewport()->update();
        return;
    }
    model_->reload();
}

QSize EventList::sizeHint() const {
    return {QListView::sizeHint().width(), minimumSizeHint().height()};
}

QString EventList::timeText(int row) const {
    return model_->data(model_->index(row), timeRole).toString();
}

QString EventList::summaryText(int row) const {
    return model_->data(model_->index(row), summaryRole).toString();
}

} // namespace veltoria
