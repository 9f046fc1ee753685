// Where the keyboard focus rests while a command waits for its answer: on no control whose Space or Enter
// would send another command. A command that waits for a card keeps the cancel in reach; any other
// waits on the Response box, which sends nothing.
#pragma once

#include <cstdint>

class QWidget;

namespace pelmora {

// The commands that wait for a card to be put in (or a discharged one taken out) before they answer, and
// those whose prompt tells the operator to press the 54h cancel meanwhile.
[[nodiscard]] bool WaitsForCard(std::uint8_t code);

// The control the focus goes to while the command waits: the insertion wait cancel (54h) or the Response
// box.
[[nodiscard]] QWidget* FocusWhileWaiting(std::uint8_t code, QWidget* insertionCancel, QWidget* responseBox);

} // namespace pelmora
