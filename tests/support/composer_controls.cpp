/*
 * Drives a dialog's controls by object name, through clicks, keys and the clipboard. Lookups go
 * through control(), which notes a missing name in the shared composerFaults() list and returns
 * null. The helpers then do nothing and the test runs on, so a miss shows only when that list is
 * read.
 */
#include "composer_controls.h"

#include "dot_grid_widget.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QtTest>

namespace pelmora::test {

namespace {
template <typename T> T* control(QDialog* composer, const char* name)
{
    T* found = composer->findChild<T*>(QLatin1String(name));
    if (!found)
        composerFaults()
            << QStringLiteral("%1 has no control %2").arg(composer->objectName(), QLatin1String(name));
    return found;
}
} // namespace

QStringList& composerFaults()
{
    // Lives for the whole run, so entries stay until a caller removes them.
    static QStringList faults;
    return faults;
}

void press(QDialog* composer, const char* name)
{
    if (auto* button = control<QAbstractButton>(composer, name))
        button->click();
}

void press(QDialog* composer, std::initializer_list<const char*> names)
{
    for (const char* name : names)
        press(composer, name);
}

void typeInto(QDialog* composer, const char* name, const QString& text)
{
    // Looked up as a plain QWidget because the casts below choose the branch; null fails every
    // cast.
    QWidget* box = control<QWidget>(composer, name);
    if (auto* line = qobject_cast<QLineEdit*>(box)) {
        // Selecting first makes the typed keys replace the old text.
        line->selectAll();
        QTest::keyClicks(line, text);
    } else if (auto* edit = qobject_cast<QPlainTextEdit*>(box)) {
        edit->selectAll();
        QTest::keyClicks(edit, text);
    } else if (auto* combo = qobject_cast<QComboBox*>(box)) {
        // The combo box must be editable, as lineEdit() is null otherwise.
        combo->lineEdit()->selectAll();
        QTest::keyClicks(combo->lineEdit(), text);
    }
}

void pasteInto(QDialog* composer, const char* name, const QString& text)
{
    QWidget* box = control<QWidget>(composer, name);
    if (!box)
        return;
    QGuiApplication::clipboard()->setText(text);
    box->setFocus();
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
}

void pick(QDialog* composer, const char* name, const QString& item)
{
    // An item not found gives -1, which clears the selection and records no fault.
    if (auto* combo = control<QComboBox>(composer, name))
        combo->setCurrentIndex(combo->findText(item));
}

// Clicks follow the order of cells, each at the centre of the rectangle the grid reports.
void drawCells(QDialog* editor, const std::vector<int>& cells)
{
    auto* grid = control<DotGridWidget>(editor, "DotGrid");
    if (!grid)
        return;
    // QTest spaces its clicks apart, so each is a click of its own, never a double-click.
    for (const int cell : cells)
        QTest::mouseClick(grid, Qt::LeftButton, {}, grid->cellRect(cell).center());
}

} // namespace pelmora::test
