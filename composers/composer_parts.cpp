#include "composer_parts.h"

#include "wrapping_label.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

namespace pelmora {

QWidget* NewComposerColumn(QWidget* window, int fixedWidthPx, QVBoxLayout** layout)
{
    auto* column = new QWidget(window);
    if (fixedWidthPx > 0)
        column->setFixedWidth(fixedWidthPx);
    *layout = new QVBoxLayout(column);
    (*layout)->setContentsMargins(0, 0, 0, 0);
    return column;
}

void LayOutComposer(QWidget* window, QWidget* left, QWidget* right, QWidget* statusBar)
{
    auto* root = new QVBoxLayout(window);
    auto* columns = new QHBoxLayout;
    columns->addWidget(left, 0, Qt::AlignTop);
    columns->addWidget(right, 0, Qt::AlignTop);
    root->addLayout(columns);
    root->addWidget(statusBar);
}

QLabel* NewStatusPanel(const QString& name, const QString& accessible, QWidget* parent)
{
    auto* panel = new QLabel(parent);
    panel->setObjectName(name);
    ReadableByAssistiveTechnology(panel, accessible);
    panel->setFrameShape(QFrame::StyledPanel);
    panel->setFrameShadow(QFrame::Sunken);
    return panel;
}

bool SwallowEscape(QKeyEvent* event)
{
    if (event->key() != Qt::Key_Escape)
        return false;
    event->accept();
    return true;
}

} // namespace pelmora
