// Working a composer's controls as the operator does, found by object name. A control that is missing
// is noted in composerFaults(), for the test to report.
#pragma once

#include <QString>
#include <QStringList>

#include <initializer_list>
#include <vector>

class QDialog;

namespace pelmora::test {

[[nodiscard]] QStringList& composerFaults();

// Clicks a button or option.
void press(QDialog* composer, const char* name);
// Clicks these, one after the other: keys of a key pad, then ">>>".
void press(QDialog* composer, std::initializer_list<const char*> names);
// Replaces the text of a line edit, plain text edit or editable combo box by typing.
void typeInto(QDialog* composer, const char* name, const QString& text);
// A long text arrives as the operator would paste it: one Ctrl+V instead of thousands of keys.
void pasteInto(QDialog* composer, const char* name, const QString& text);
// Chooses a combo box item by its text.
void pick(QDialog* composer, const char* name, const QString& item);
// Clicks cells of the dot grid with the mouse.
void drawCells(QDialog* editor, const std::vector<int>& cells);

} // namespace pelmora::test
