#include "editor_frame.h"

#include "dot_grid_widget.h"
#include "wrapping_label.h"

#include <QDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

namespace pelmora {

void LayOutDrawing(QGroupBox* frame, DotGridWidget* grid, std::initializer_list<QPushButton*> bulkButtons)
{
    auto* matrix = new QVBoxLayout(frame);
    matrix->addWidget(grid);
    auto* bulk = new QHBoxLayout;
    for (QPushButton* button : bulkButtons)
        bulk->addWidget(button);
    bulk->addStretch(1);
    matrix->addLayout(bulk);
}

EditorFooter LayOutEditor(QDialog* window, QWidget* settingsFrame, QWidget* drawingFrame)
{
    EditorFooter footer;
    footer.next = new QPushButton(QStringLiteral(">>"), window);
    footer.next->setObjectName(QStringLiteral("CmdNext"));
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(footer.next);

    footer.statusBar = new QStatusBar(window);
    footer.statusBar->setObjectName(QStringLiteral("StatusBarExImage"));
    footer.statusBar->setSizeGripEnabled(false);
    footer.statusPanel = new QLabel(footer.statusBar);
    footer.statusPanel->setObjectName(QStringLiteral("StatusBarExImagePanel"));
    ReadableByAssistiveTechnology(footer.statusPanel, QStringLiteral("Status"));
    footer.statusBar->addWidget(footer.statusPanel, 1);

    auto* layout = new QVBoxLayout(window);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(settingsFrame);
    layout->addWidget(drawingFrame);
    layout->addLayout(bottom);
    layout->addWidget(footer.statusBar);
    return footer;
}

bool KeepOpenOnEscape(QKeyEvent* event)
{
    if (event->key() != Qt::Key_Escape)
        return false;
    event->accept();
    return true;
}

} // namespace pelmora
