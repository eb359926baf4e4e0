#include "app/look/navigation_bar.h"

#include "app/look/color.h"
#include "app/look/column_page.h"
#include "app/look/icon_library.h"
#include "app/look/typography.h"
#include "app/look/veltoria_stage.h"

#include <QGridLayout>
#include <QLabel>
#include <QToolButton>

namespace veltoria {

NavigationBar::NavigationBar(QWidget* parent)
    : QWidget(parent), back_(new QToolButton), title_(new QLabel) {
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(ColumnPage::padding, 8, ColumnPage::padding, 4);
    // Equal side columns keep the title centred whatever the back button's width.
    layout->setColumnStretch(0, 1);
    layout->setColumnStretch(2, 1);
    back_->setObjectName(QStringLiteral("back"));
    back_->setAutoRaise(true);
    back_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    back_->setIcon(
        IconLibrary::templateIcon(QStringLiteral("arrow.left"), Color::Veltoria::signal()));
    setForeground(back_, Color::Veltoria::signal());
    connect(back_, &QToolButton::clicked, this, &NavigationBar::backRequested);
    QSizePolicy backPolicy = back_->sizePolicy();
    backPolicy.setRetainSizeWhenHidden(true);
    back_->setSizePolicy(backPolicy);
    back_->hide();
    layout->addWidget(back_, 0, 0, Qt::AlignLeft | Qt::AlignVCenter);
    title_->setTextFormat(Qt::PlainText);
    title_->setFont(Typography::font(TextStyle::headline));
    layout->addWidget(title_, 0, 1, Qt::AlignCenter);
}

QString NavigationBar::title() const {
    return title_->text();
}

void NavigationBar::setPage(const QString& title, const std::optional<QString>& back) {
    title_->setText(title);
    back_->setVisible(back.has_value());
    if (back) {
        back_->setText(*back);
    }
}

void NavigationBar::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const int side = ColumnPage::sideMargin(width());
    layout()->setContentsMargins(side, 8, side, 4);
}

} // namespace veltoria
