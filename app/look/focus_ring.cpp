#include "app/look/focus_ring.h"

#include "app/look/color.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QWidget>

#include <algorithm>
#include <utility>
#include <vector>

namespace veltoria::FocusRing {

namespace {

constexpr char guardName[] = "veltoria-focus-ring";

QPainterPath rounded(const Outline& outline, double grow) {
    QPainterPath path;
    const double radius = std::max(0.0, outline.radius + grow);
    path.addRoundedRect(outline.rect.adjusted(-grow, -grow, grow, grow), radius, radius);
    return path;
}

// Where the frame of `control`'s ring stands: the nearest widget above it that cuts off what it
// holds, a scroll area's viewport or the window, so that the ring scrolls and is cut with the
// control and nothing in between cuts it. Null for a window of its own.
QWidget* frameParentOf(QWidget* control) {
    if (control->isWindow()) {
        return nullptr;
    }
    QWidget* above = control->parentWidget();
    while (!above->isWindow()) {
        const auto* area = qobject_cast<const QAbstractScrollArea*>(above->parentWidget());
        if (area != nullptr && area->viewport() == above) {
            return above;
        }
        above = above->parentWidget();
    }
    return above;
}

// Draws one control's ring, standing above it in the frame parent and reaching past its edge.
class Frame : public QWidget {
public:
    Frame(QWidget* parent, QWidget* control, std::function<Outline()> outline)
        : QWidget(parent), control_(control), outline_(std::move(outline)) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
    }

    void setOutline(std::function<Outline()> outline) { outline_ = std::move(outline); }

    // Follows the control's place and size.
    void place() {
        const QRectF ring = outline().rect;
        setGeometry(ring.adjusted(-reach - 1, -reach - 1, reach + 1, reach + 1).toAlignedRect());
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        Outline here = outline();
        here.rect.translate(-QPointF(pos()));
        draw(painter, here);
    }

private:
    // The control's outline in the frame parent's coordinates.
    Outline outline() const {
        Outline outline = outline_();
        outline.rect.translate(control_->mapTo(parentWidget(), QPointF(0, 0)));
        return outline;
    }

    QWidget* control_;
    std::function<Outline()> outline_;
};

// Shows the ring of the control it belongs to, as its child, while the control shows one.
class Guard : public QObject {
public:
    Guard(QWidget* control, std::function<Outline()> outline)
        : QObject(control), control_(control), outline_(std::move(outline)) {
        setObjectName(QLatin1String(guardName));
        control->installEventFilter(this);
        refresh();
    }
    ~Guard() override {
        unwatch();
        delete frame_;
    }

    void setOutline(std::function<Outline()> outline) {
        outline_ = std::move(outline);
        refresh();
    }

    QWidget* frame() const { return frame_ != nullptr && frame_->isVisible() ? frame_ : nullptr; }

    void follow() {
        if (frame_ != nullptr && frame_->isVisible()) {
            frame_->place();
        }
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::FocusIn:
        case QEvent::FocusOut:
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::ParentChange:
            if (watched == control_) {
                refresh();
            }
            break;
        case QEvent::Move:
        case QEvent::Resize:
            // The control's, or that of a widget between it and the frame (a page scrolling).
            follow();
            break;
        default:
            break;
        }
        return false;
    }

private:
    void refresh() {
        QWidget* parent =
            shown(control_) && control_->isVisible() ? frameParentOf(control_) : nullptr;
        if (parent == nullptr) {
            unwatch();
            if (frame_ != nullptr) {
                frame_->hide();
            }
            return;
        }
        if (frame_ == nullptr || frame_->parentWidget() != parent) {
            delete frame_;
            frame_ = new Frame(parent, control_, outline_);
        }
        frame_->setOutline(outline_);
        watchUpTo(parent);
        frame_->place();
        frame_->raise();
        frame_->show();
    }

    // Follows the widgets between the control and `parent`, whose moves move the control.
    void watchUpTo(QWidget* parent) {
        unwatch();
        for (QWidget* above = control_->parentWidget(); above != parent;
             above = above->parentWidget()) {
            above->installEventFilter(this);
            watched_.emplace_back(above);
        }
    }

    void unwatch() {
        for (const QPointer<QWidget>& above : std::exchange(watched_, {})) {
            if (above != nullptr) {
                above->removeEventFilter(this);
            }
        }
    }

    QWidget* control_;
    std::function<Outline()> outline_;
    QPointer<Frame> frame_;
    std::vector<QPointer<QWidget>> watched_;
};

Guard* guardOf(const QWidget* control) {
    return static_cast<Guard*>(
        control->findChild<QObject*>(QLatin1String(guardName), Qt::FindDirectChildrenOnly));
}

} // namespace

const QColor& innerColor() {
    return Color::Veltoria::black();
}

const QColor& outerColor() {
    return Color::Veltoria::warmWhite();
}

void install(QWidget* control, std::function<Outline()> outline) {
    if (Guard* guard = guardOf(control)) {
        guard->setOutline(std::move(outline));
    } else {
        new Guard(control, std::move(outline));
    }
}

void install(QWidget* control, double radius) {
    install(control, [control, radius] { return Outline{QRectF(control->rect()), radius}; });
}

bool installed(const QWidget* control) {
    return guardOf(control) != nullptr;
}

void follow(const QWidget* control) {
    if (Guard* guard = guardOf(control)) {
        guard->follow();
    }
}

bool shown(const QWidget* widget) {
    return widget->hasFocus() && widget->window()->testAttribute(Qt::WA_KeyboardFocusChange);
}

QWidget* frameOf(const QWidget* control) {
    const Guard* guard = guardOf(control);
    return guard != nullptr ? guard->frame() : nullptr;
}

void draw(QPainter& painter, const Outline& outline) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The dark band under the whole ring, the light one over its outer half, so that no seam
    // shows between them; each band is the area between two outlines (odd-even fill).
    QPainterPath whole = rounded(outline, reach);
    whole.addPath(rounded(outline, 0));
    QPainterPath outer = rounded(outline, reach);
    outer.addPath(rounded(outline, lineWidth));
    painter.fillPath(whole, innerColor());
    painter.fillPath(outer, outerColor());
    painter.restore();
}

} // namespace veltoria::FocusRing
