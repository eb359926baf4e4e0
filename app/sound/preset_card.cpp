#include "app/sound/preset_card.h"

#include "app/look/color.h"
#include "app/look/icon_library.h"
#include "app/look/typography.h"
#include "app/look/veltoria_stage.h"
#include "app/look/widget_sync.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace veltoria {

namespace {

constexpr qreal cornerRadius = 20;
constexpr int padding = 12;

// A small label on an amber capsule.
class BadgeLabel : public QLabel {
public:
    BadgeLabel() {
        setTextFormat(Qt::PlainText);
        setFont(Typography::semibold(TextStyle::caption2));
        setForeground(this, Color::Veltoria::amber());
        setContentsMargins(6, 2, 6, 2);
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor fill = Color::Veltoria::amber();
        fill.setAlphaF(0.2f);
        QPainterPath capsule;
        const qreal radius = height() / 2.0;
        capsule.addRoundedRect(QRectF(rect()), radius, radius);
        painter.fillPath(capsule, fill);
        painter.end();
        QLabel::paintEvent(event);
    }
};

} // namespace

/// Text wrapped to the width it is given and cut after a number of lines, the last one ending
/// in an ellipsis when the text goes on; it always takes the full height of the lines it shows.
/// It asks for the width of its text on one line and makes do with less.
class ClampedText : public QWidget {
public:
    explicit ClampedText(int maxLines, QSizePolicy::Policy horizontal) : maxLines_(maxLines) {
        setSizePolicy(horizontal, QSizePolicy::Preferred);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

    void setText(const QString& text) {
        if (text != text_) {
            text_ = text;
            updateGeometry();
            update();
        }
    }

    /// The lines shown at `width`, the last one cut with an ellipsis when the text goes on.
    QStringList lines(int width) const {
        width = std::max(width, 1);
        QStringList shown;
        QTextLayout layout(text_, font());
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            const bool more = line.textStart() + line.textLength() < text_.size();
            if (shown.size() == maxLines_ - 1 && more) {
                // The last line holds the rest, cut to the width.
                shown << QFontMetrics(font()).elidedText(text_.mid(line.textStart()),
                                                         Qt::ElideRight, width);
                break;
            }
            shown << text_.mid(line.textStart(), line.textLength()).trimmed();
        }
        layout.endLayout();
        return shown;
    }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override {
        return static_cast<int>(lines(width).size()) * QFontMetrics(font()).lineSpacing();
    }
    QSize sizeHint() const override {
        const int natural = QFontMetrics(font()).horizontalAdvance(text_) + 1;
        return {natural, heightForWidth(natural)};
    }
    QSize minimumSizeHint() const override { return {0, QFontMetrics(font()).lineSpacing()}; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setFont(font());
        painter.setPen(palette().color(QPalette::WindowText));
        const QFontMetrics metrics(font());
        int y = metrics.ascent();
        for (const QString& line : lines(width())) {
            painter.drawText(0, y, line);
            y += metrics.lineSpacing();
        }
    }

private:
    int maxLines_;
    QString text_;
};

PresetCard::PresetCard(QWidget* parent)
    : QAbstractButton(parent), symbol_(new QLabel),
      name_(new ClampedText(1, QSizePolicy::Preferred)), badge_(new BadgeLabel), check_(new QLabel),
      summary_(new ClampedText(summaryLines, QSizePolicy::Expanding)),
      note_(Typography::label(QString(), TextStyle::caption, Color::Veltoria::amber())),
      edit_(new QToolButton(this)) {
    setCursor(Qt::PointingHandCursor);
    setMinimumSize(minimumWidth, minimumHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);

    symbol_->setFixedWidth(30);
    symbol_->setAlignment(Qt::AlignCenter);
    name_->setFont(Typography::font(TextStyle::headline));
    check_->setPixmap(IconLibrary::templatePixmap(QStringLiteral("checkmark.circle.fill"),
                                                  Color::Veltoria::signal(),
                                                  QFontMetrics(name_->font()).height()));
    auto* header = new QHBoxLayout;
    header->addWidget(symbol_, 0, Qt::AlignVCenter);
    header->addWidget(name_, 0, Qt::AlignVCenter);
    header->addWidget(badge_, 0, Qt::AlignVCenter);
    header->addStretch(1);
    header->addWidget(check_, 0, Qt::AlignVCenter);

    summary_->setFont(Typography::font(TextStyle::caption));
    setForeground(summary_, Color::secondary());
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(padding, padding, padding, padding);
    column->setSpacing(6);
    column->addLayout(header);
    column->addWidget(summary_);
    column->addWidget(note_);
    column->addSpacing(18);
    column->addStretch(1);
    // Clicks on the face belong to the card, not to its labels.
    for (QWidget* part : std::initializer_list<QWidget*>{symbol_, badge_, check_, note_}) {
        part->setAttribute(Qt::WA_TransparentForMouseEvents);
    }

    edit_->setText(QStringLiteral("Edit"));
    edit_->setIcon(
        IconLibrary::templateIcon(QStringLiteral("pencil"), Color::Veltoria::ashLight()));
    edit_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    edit_->setAutoRaise(true);
    Typography::apply(edit_, TextStyle::footnote);
    setForeground(edit_, Color::Veltoria::ashLight());
    edit_->setToolTip(QStringLiteral("Open in the editor; changes play live"));
    connect(edit_, &QToolButton::clicked, this, &PresetCard::editRequested);
    draw();
}

QLabel* PresetCard::badgeLabel() const {
    return badge_;
}

QString PresetCard::shownSummary() const {
    return summary_->lines(summary_->width()).join(QLatin1Char('\n'));
}

void PresetCard::setFace(const Face& face) {
    if (face == face_) {
        return;
    }
    face_ = face;
    draw();
}

void PresetCard::draw() {
    const Face& face = face_;
    const QColor tint = face.isActive ? Color::Veltoria::signal() : Color::Veltoria::ashLight();
    const int side = QFontMetrics(Typography::font(TextStyle::title2)).height();
    symbol_->setPixmap(IconLibrary::templatePixmap(face.symbol, tint, side));
    name_->setText(face.name);
    badge_->setText(face.badge.value_or(QString()));
    syncShown(badge_, face.badge.has_value());
    syncShown(check_, face.isActive);
    summary_->setText(face.summary);
    note_->setText(face.note.value_or(QString()));
    syncShown(note_, face.note.has_value());
    setAccessibleName(face.name);
    setAccessibleDescription(face.isActive ? QStringLiteral("Current sound")
                                           : QStringLiteral("Use this sound"));
    update();
}

QSize PresetCard::sizeHint() const {
    // Every card asks for the same width, so that the grid's columns come out equal.
    return {minimumWidth, std::max(minimumHeight, QAbstractButton::sizeHint().height())};
}

int PresetCard::heightForWidth(int width) const {
    return std::max(minimumHeight, QAbstractButton::heightForWidth(width));
}

QSize PresetCard::minimumSizeHint() const {
    return QSize(minimumWidth, std::max(minimumHeight, layout()->minimumSize().height()));
}

void PresetCard::resizeEvent(QResizeEvent* event) {
    QAbstractButton::resizeEvent(event);
    placeEditButton();
}

void PresetCard::placeEditButton() {
    const QSize size = edit_->sizeHint();
    edit_->setGeometry(width() - size.width() - 8, height() - size.height() - 8, size.width(),
                       size.height());
    edit_->raise();
}

void PresetCard::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), cornerRadius, cornerRadius);
    painter.fillPath(shape, Color::Veltoria::graphite());
    if (face_.isActive) {
        painter.strokePath(shape, QPen(Color::Veltoria::signal(), 2));
    }
}

} // namespace veltoria
