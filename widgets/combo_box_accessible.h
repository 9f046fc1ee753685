// A combo box that tells a screen reader its current value. Qt 6.4 on Linux marks no item of the popup
// list as selected and offers no selection over AT-SPI, so Orca, which looks for the selected item, says
// "Zoom: combo box" and leaves the value out. Here the combo box also carries its current text as text,
// which is where Orca looks next, and a value changed by the keyboard while the list is closed is spoken
// through a notification of its window (only while assistive technology is active: the interface exists
// only then).
#pragma once

namespace pelmora {

// For every combo box of the program that is not editable (an editable one has an entry of its own that
// a screen reader reads). Called once, before the first window is shown.
void InstallComboBoxAccessible();

} // namespace pelmora
