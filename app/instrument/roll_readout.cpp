/*
 * Keeps the last roll it was given. `setValues` rewrites the total and turns labels and repaints
 * the dial only when that roll changes. The private `Dial` reads `roll_` back through its owner
 * and draws the needle at `needleEnd`. Whole turns and the remainder come from
 * `ImpulseReadout::rollTurns`, applied to a temporary readout. The accessible name joins the title
 * with the three label texts, and "Reset" runs the callback given to the constructor.
 */
#include "app/instrument/roll_readout.h"

#include "app/look/capsule_button.h"
#include "app/look/color.h"
#include "app/look/typography.h"
#include "app/look/widget_sync.h"
#include "kit/base/format.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>
#include <numbers>

namespace veltoria {

namespace {

using V = Color::Veltoria;

QString text(const std::string& s) {
    return QString::fromStdString(s);
}

// A default readout with only `roll` set lets `rollTurns` split any roll value, not just the one
// in a live readout.
ImpulseReadout::RollTurns turnsOf(double roll) {
    ImpulseReadout readout;
    readout.roll = roll;
    return readout.rollTurns();
}

// The degrees within the current turn; 0 for a roll that is not finite.
double rest(double roll) {
    // With a non-finite roll the angle is 0, so the needle points straight up.
    return std::isfinite(roll) ? turnsOf(roll).degrees : 0;
}

} // namespace

class RollReadout::Dial : public QWidget {
public:
    // A fixed 34 by 34 square, so width and height always match.
    explicit Dial(RollReadout* readout) : readout_(readout) { setFixedSize(dialSide, dialSide); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QPointF centre(width() / 2.0, height() / 2.0);
        // Subtracting 2 keeps the 1-point circle inside the widget; `needleEnd` uses the same
        // radius.
        const double r = std::min(width(), height()) / 2.0 - 2;
        painter.setPen(QPen(V::unavailable(), 1, Qt::SolidLine, Qt::FlatCap));
        painter.drawEllipse(centre, r, r);
        QPen needle(V::warmWhite(), 1.5, Qt::SolidLine, Qt::RoundCap, Qt::MiterJoin);
        needle.setMiterLimit(10);
        painter.setPen(needle);
        painter.drawLine(centre, needleEnd(readout_->roll_, std::min(width(), height())));
    }

private:
    // The owning `RollReadout`, whose `roll_` is read on each paint.
    RollReadout* readout_;
};

RollReadout::RollReadout(std::function<void()> reset, QWidget* parent)
    : QWidget(parent), dial_(new Dial(this)),
      total_(Typography::label(QString(), TextStyle::title3)),
      turns_(Typography::label(QString(), TextStyle::caption, V::ash())),
      up_(Typography::label(QString(), TextStyle::caption, V::ash())),
      reset_(new SecondaryButton(QStringLiteral("Reset"))) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    QLabel* title =
        Typography::label(QStringLiteral("Roll about up"), TextStyle::caption, V::ashLight());
    title->setFont(Typography::semibold(TextStyle::caption));
    title->setWordWrap(false);
    column->addWidget(title);

    auto* dialRow = new QHBoxLayout;
    dialRow->setSpacing(10);
    dialRow->addWidget(dial_, 0, Qt::AlignVCenter);
    auto* numbers = new QVBoxLayout;
    numbers->setSpacing(0);
    for (QLabel* label : {total_, turns_}) {
        label->setWordWrap(false);
        numbers->addWidget(label);
    }
    total_->setFont(Typography::monospaced(TextStyle::title3));
    turns_->setFont(Typography::monospaced(TextStyle::caption));
    dialRow->addLayout(numbers);
    column->addLayout(dialRow);

    auto* upRow = new QHBoxLayout;
    upRow->setSpacing(8);
    up_->setWordWrap(false);
    up_->setFont(Typography::monospaced(TextStyle::caption));
    upRow->addWidget(up_, 0, Qt::AlignVCenter);
    Typography::apply(reset_, TextStyle::caption);
    upRow->addWidget(reset_, 0, Qt::AlignVCenter);
    upRow->addStretch(1);
    column->addLayout(upRow);
    // The callback is moved into the lambda; `clicked`'s checked flag is ignored.
    connect(reset_, &QPushButton::clicked, this, [reset = std::move(reset)] { reset(); });

    // Its ideal size in both directions: it neither stretches nor squeezes.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setValues(ImpulseReadout(), UpAxis());
    // If the default readout's roll equals `roll_`'s starting 0, `setValues` skips its label
    // branch, so the two texts are set here.
    syncText(total_, totalText(0));
    syncText(turns_, turnsText(0));
}

void RollReadout::setValues(const ImpulseReadout& readout, const UpAxis& up) {
    syncText(up_, QStringLiteral("Up ") + text(up.title()));
    // A NaN roll never equals itself, so each NaN update re-syncs the labels and repaints the
    // dial.
    if (readout.roll != roll_) {
        roll_ = readout.roll;
        syncText(total_, totalText(roll_));
        syncText(turns_, turnsText(roll_));
        dial_->update();
    }
    // Built from the labels after they are synced, so it reads what is on screen.
    const QString name =
        QStringList{QStringLiteral("Roll about up"), total_->text(), turns_->text(), up_->text()}
            .join(QStringLiteral(", "));
    if (accessibleName() != name) {
        setAccessibleName(name);
    }
}

QString RollReadout::totalText(double roll) {
    // For example, 370.4 gives "+370°"; the `+` flag keeps the sign on positive values.
    return std::isfinite(roll) ? text(cformat("%+.0f°", roll)) : QStringLiteral("—");
}

QString RollReadout::turnsText(double roll) {
    if (!std::isfinite(roll)) {
        return QStringLiteral("—");
    }
    const ImpulseReadout::RollTurns turns = turnsOf(roll);
    // A non-negative turn count gets an explicit "+", and `%d` supplies the "-". Only ±1 is
    // singular, so −1 with −20 gives "-1 turn -20°".
    return text(cformat("%s%d turn%s %+.0f°", turns.turns >= 0 ? "+" : "", turns.turns,
                        turns.turns == 1 || turns.turns == -1 ? "" : "s", turns.degrees));
}

QPointF RollReadout::needleEnd(double roll, double side) {
    const double r = side / 2 - 2;
    // Converts degrees to radians. x uses sin and y uses −cos because screen y grows downward, so
    // the angle runs clockwise from the top. With side 34, r is 15, and 90° ends at (32, 17).
    const double angle = rest(roll) * std::numbers::pi / 180;
    return {side / 2 + r * std::sin(angle), side / 2 - r * std::cos(angle)};
}

} // namespace veltoria
