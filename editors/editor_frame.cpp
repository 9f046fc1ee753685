/*
 * Builds the shared window of a dot editor and controls its opening and keys. A derived
 * constructor creates the grid widget, calls layOutDrawing, then layOutWindow, which makes the
 * button and status panel it goes on to use.
 */
#include "editor_frame.h"

#include "dot_grid_widget.h"
#include "wrapping_label.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

namespace pelmora {

DotEditorFrame::DotEditorFrame(Common& common, DialogService& dialogs, int rows, int columns, QWidget* parent)
    : QDialog(parent), m_common(common), m_dialogs(dialogs), m_grid(rows, columns)
{
}

QString DotEditorFrame::statusText() const
{
    // Needs layOutWindow to have run; the panel pointer is null until then.
    return m_statusPanel->text();
}

void DotEditorFrame::layOutDrawing(QGroupBox* frame, std::initializer_list<QPushButton*> bulkButtons)
{
    auto* matrix = new QVBoxLayout(frame);
    // The derived class must have set m_gridWidget by now.
    matrix->addWidget(m_gridWidget);
    auto* bulk = new QHBoxLayout;
    for (QPushButton* button : bulkButtons)
        bulk->addWidget(button);
    bulk->addStretch(1);
    matrix->addLayout(bulk);
}

void DotEditorFrame::layOutWindow(QWidget* settingsFrame, QWidget* drawingFrame)
{
    m_cmdNext = new QPushButton(QStringLiteral(">>"), this);
    m_cmdNext->setObjectName(QStringLiteral("CmdNext"));
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(m_cmdNext);

    m_statusBar = new QStatusBar(this);
    m_statusBar->setObjectName(QStringLiteral("StatusBarExImage"));
    m_statusBar->setSizeGripEnabled(false);
    m_statusPanel = new QLabel(m_statusBar);
    m_statusPanel->setObjectName(QStringLiteral("StatusBarExImagePanel"));
    ReadableByAssistiveTechnology(m_statusPanel, QStringLiteral("Status"));
    m_statusBar->addWidget(m_statusPanel, 1);

    auto* layout = new QVBoxLayout(this);
    // Holds the window at its size hint: it follows a changed hint, and the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(settingsFrame);
    layout->addWidget(drawingFrame);
    layout->addLayout(bottom);
    layout->addWidget(m_statusBar);
}

void DotEditorFrame::showEvent(QShowEvent* event)
{
    // Form_Activate must set m_activated itself, or each later show event, such as restoring a
    // minimised window, would run it again.
    if (!m_activated)
        Form_Activate();
    QDialog::showEvent(event);
}

void DotEditorFrame::keyPressEvent(QKeyEvent* event)
{
    // QDialog answers Escape with reject(), which would hide the window.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace pelmora
