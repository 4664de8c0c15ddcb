#include "app/widget_style.h"

#include <QColor>
#include <QPalette>

namespace quillory::ui {

void set_background(QWidget* widget, const QString& colour) {
    QPalette pal = widget->palette();
    pal.setColor(QPalette::Window, QColor(colour));
    pal.setColor(QPalette::Base, QColor(colour));
    widget->setPalette(pal);
    widget->setAutoFillBackground(true);
}

void set_foreground(QWidget* widget, const QString& colour) {
    QPalette pal = widget->palette();
    pal.setColor(QPalette::WindowText, QColor(colour));
    pal.setColor(QPalette::Text, QColor(colour));
    widget->setPalette(pal);
}

void add_with_gaps(QBoxLayout* layout, QWidget* widget, const QMargins& gaps, int stretch) {
    auto* box = new QHBoxLayout;
    box->setContentsMargins(gaps);
    box->setSpacing(0);
    box->addWidget(widget);
    layout->addLayout(box, stretch);
}

}  // namespace quillory::ui
