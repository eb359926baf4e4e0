#include "app/sound/preset_card.h"

#include "app/look/color.h"
#include "app/look/focus_ring.h"
#include "app/look/icon_library.h"
#include "app/look/link_button.h"
#include "app/look/return_key.h"
#include "app/look/typography.h"
#include "app/look/veltoria_stage.h"
#include "app/look/widget_sync.h"

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QEvent>
#include <QFontInfo>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>
#include <utility>

namespace veltoria {

namespace {

constexpr qreal cornerRadius = 20;
constexpr int padding = 12;
constexpr int symbolFrame = 30;
// The least space under the summary, and how far the "Edit" button stands in from the corner.
constexpr int bottomSpace = 18;
constexpr int editInset = 8;
constexpr int highlightMilliseconds = 2500;
// How far the highlight moves the card's fill towards the accent at its strongest.
constexpr qreal highlightShare = 0.35;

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

// The sound's symbol: as tall as a line of the title2 text.
int symbolSide() {
    return QFontMetrics(Typography::font(TextStyle::title2)).height();
}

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
    QStringList lines(int width) const { return layOut(width).first; }
    /// Whether the text goes on past the last line shown at `width`.
    bool isCut(int width) const { return layOut(width).second; }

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
    // The lines at `width`, and whether the text was cut to fit them.
    std::pair<QStringList, bool> layOut(int width) const {
        width = std::max(width, 1);
        QStringList shown;
        bool cut = false;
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
                cut = true;
                break;
            }
            // A single word wider than the line is broken, which cuts nothing.
            shown << text_.mid(line.textStart(), line.textLength()).trimmed();
        }
        layout.endLayout();
        return {shown, cut};
    }

    int maxLines_;
    QString text_;
};

int PresetCard::minimumWidthFor(const QFont& body) {
    constexpr double designedBodyPoints = 13;
    // The size asked for, not the one the installed fonts round it to.
    const double points = body.pointSizeF() > 0 ? body.pointSizeF() : QFontInfo(body).pointSizeF();
    return std::max(minimumWidth, qRound(minimumWidth * points / designedBodyPoints));
}

PresetCard::PresetCard(QWidget* parent)
    : QAbstractButton(parent), symbol_(new QLabel),
      name_(new ClampedText(nameLines, QSizePolicy::Preferred)), badge_(new BadgeLabel),
      check_(new QLabel), summary_(new ClampedText(summaryLines, QSizePolicy::Expanding)),
      note_(Typography::label(QString(), TextStyle::caption, Color::Veltoria::amber())),
      edit_(new LinkButton(QStringLiteral("Edit"), this)) {
    setCursor(Qt::PointingHandCursor);
    setMinimumSize(minimumWidthFor(Typography::font(TextStyle::body)), minimumHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);

    // A frame 30 points wide, or the symbol's own size at a larger text.
    symbol_->setFixedWidth(std::max(symbolFrame, symbolSide()));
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
    buildEditButton();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(padding, padding, padding, padding);
    column->setSpacing(6);
    column->addLayout(header);
    column->addWidget(summary_);
    column->addWidget(note_);
    // Room for the "Edit" button in the corner, which grows with a larger text.
    column->addSpacing(std::max(bottomSpace, edit_->sizeHint().height() + editInset - padding + 2));
    column->addStretch(1);
    // Clicks on the face belong to the card, not to its labels.
    for (QWidget* part : std::initializer_list<QWidget*>{symbol_, badge_, check_, note_}) {
        part->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    // Round the whole card, past the accent outline on its face's edge, so that both show.
    FocusRing::install(this, cornerRadius + 1);
    ReturnKey::install(this); // chooses the sound, as Space does
    draw();
}

void PresetCard::buildEditButton() {
    edit_->setIcon(
        IconLibrary::templateIcon(QStringLiteral("pencil"), Color::Veltoria::ashLight()));
    Typography::apply(edit_, TextStyle::footnote);
    const int side = QFontMetrics(edit_->font()).height();
    edit_->setIconSize(QSize(side, side)); // follows the text's size
    setForeground(edit_, Color::Veltoria::ashLight());
    edit_->setToolTip(QStringLiteral("Open in the editor; changes play live"));
    connect(edit_, &QToolButton::clicked, this, &PresetCard::editRequested);
}

QLabel* PresetCard::badgeLabel() const {
    return badge_;
}

QString PresetCard::shownSummary() const {
    return summary_->lines(summary_->width()).join(QLatin1Char('\n'));
}

QString PresetCard::shownName() const {
    return name_->lines(name_->width()).join(QLatin1Char('\n'));
}

QString PresetCard::cutTextTip() const {
    if (!name_->isCut(name_->width()) && !summary_->isCut(summary_->width())) {
        return {};
    }
    return face_.name + QStringLiteral("\n") + face_.summary;
}

void PresetCard::highlight() {
    if (highlighter_ == nullptr) {
        highlighter_ = new QVariantAnimation(this);
        highlighter_->setStartValue(1.0);
        highlighter_->setEndValue(0.0);
        highlighter_->setDuration(highlightMilliseconds);
        // Strong for a while, then gone quickly: long enough to be found after a scroll.
        highlighter_->setEasingCurve(QEasingCurve::InCubic);
        connect(highlighter_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
            highlight_ = v.toReal();
            update();
        });
    }
    highlighter_->stop();
    highlight_ = 1;
    highlighter_->start();
    update();
}

bool PresetCard::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        // Only what the card had to cut; a card that shows everything has no tip.
        const QString tip = cutTextTip();
        if (tip.isEmpty()) {
            QToolTip::hideText();
            event->ignore();
        } else {
            QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), tip, this);
        }
        return true;
    }
    return QAbstractButton::event(event);
}

void PresetCard::keyPressEvent(QKeyEvent* event) {
    // Many keyboards have no Menu key; desktops take Shift+F10 for it. The menu opens where
    // the Menu key opens it: over the middle of what has the focus, the card or its Edit.
    if (event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier) {
        const QWidget* focus = edit_->hasFocus() ? static_cast<QWidget*>(edit_) : this;
        const QPoint middle = focus->mapTo(this, focus->rect().center());
        QContextMenuEvent menu(QContextMenuEvent::Keyboard, middle, mapToGlobal(middle));
        QCoreApplication::sendEvent(this, &menu);
        return;
    }
    QAbstractButton::keyPressEvent(event);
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
    symbol_->setPixmap(IconLibrary::templatePixmap(face.symbol, tint, symbolSide()));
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
    return {minimumWidthFor(Typography::font(TextStyle::body)),
            std::max(minimumHeight, QAbstractButton::sizeHint().height())};
}

int PresetCard::heightForWidth(int width) const {
    return std::max(minimumHeight, QAbstractButton::heightForWidth(width));
}

QSize PresetCard::minimumSizeHint() const {
    return QSize(minimumWidthFor(Typography::font(TextStyle::body)),
                 std::max(minimumHeight, layout()->minimumSize().height()));
}

void PresetCard::resizeEvent(QResizeEvent* event) {
    QAbstractButton::resizeEvent(event);
    placeEditButton();
}

void PresetCard::placeEditButton() {
    const QSize size = edit_->sizeHint();
    edit_->setGeometry(width() - size.width() - editInset, height() - size.height() - editInset,
                       size.width(), size.height());
    edit_->raise();
}

void PresetCard::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), cornerRadius, cornerRadius);
    QColor fill = Color::Veltoria::graphite();
    if (highlight_ > 0) {
        // Warmed towards the accent while highlighted.
        const QColor& accent = Color::Veltoria::signal();
        const qreal share = highlightShare * highlight_;
        fill.setRgbF(fill.redF() + (accent.redF() - fill.redF()) * share,
                     fill.greenF() + (accent.greenF() - fill.greenF()) * share,
                     fill.blueF() + (accent.blueF() - fill.blueF()) * share);
    }
    painter.fillPath(shape, fill);
    if (face_.isActive) {
        painter.strokePath(shape, QPen(Color::Veltoria::signal(), 2));
    }
}

} // namespace veltoria
