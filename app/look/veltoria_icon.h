#pragma once

#include "app/look/typography.h"

#include <QIcon>
#include <QPixmap>
#include <QString>
#include <QWidget>

namespace veltoria {

/// How an icon is shown; each state has its own tint.
enum class VeltoriaIconState { rest, hover, active, unavailable };

/// One of the application's "icon-" images drawn as a template in the tint of its state,
/// scaled to fit a square of `size` points and centred. Decorative: the control holding it
/// carries the text. An unknown name draws nothing.
class VeltoriaIcon : public QWidget {
    Q_OBJECT

public:
    /// `name` is the image's name without its "icon-" prefix, e.g. "wireless".
    explicit VeltoriaIcon(QString name = {}, VeltoriaIconState state = VeltoriaIconState::rest,
                          int size = 20, QWidget* parent = nullptr);

    const QString& name() const { return name_; }
    VeltoriaIconState state() const { return state_; }
    int iconSize() const { return size_; }
    void setName(const QString& name);
    void setState(VeltoriaIconState state);
    void setIconSize(int size);

    QSize sizeHint() const override { return {size_, size_}; }

    /// The tint of a state: rest ash light, hover warm white, active signal, unavailable.
    static const QColor& tint(VeltoriaIconState state);
    /// The image "icon-" + `name` in the state's tint, for tabs and buttons; null if unknown.
    static QIcon icon(const QString& name, VeltoriaIconState state = VeltoriaIconState::rest);
    /// The same as a pixmap of `size` points; null if unknown. Main thread only.
    static QPixmap pixmap(const QString& name, VeltoriaIconState state, int size,
                          qreal devicePixelRatio = 1.0);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString name_;
    VeltoriaIconState state_;
    int size_;
};

/// The mark: the three-petal rose, always in signal, fitted to a square of `size` points.
/// The header row of Home and About: the mark, then the name "Veltoria" in `titleStyle`,
/// semibold, above `subtitle`, the two lines `lineSpacing` points apart.
QWidget* markHeader(int markSize, TextStyle titleStyle, int lineSpacing, QWidget* subtitle);

class VeltoriaMark : public QWidget {
    Q_OBJECT

public:
    explicit VeltoriaMark(int size = 48, QWidget* parent = nullptr);

    int markSize() const { return size_; }
    void setMarkSize(int size);
    QSize sizeHint() const override { return {size_, size_}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int size_;
};

} // namespace veltoria
