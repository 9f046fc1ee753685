#include "wait_focus.h"

#include <algorithm>
#include <array>

namespace pelmora {

bool WaitsForCard(std::uint8_t code)
{
    // Track reads and buffer reads, the card write, erase / print / discharge, the card moves that name
    // the 54h cancel in their prompt, and cleaning (which waits for the cleaning card).
    static constexpr std::array<std::uint8_t, 13> kCardWaits = {0x21, 0x22, 0x23, 0x29, 0x2A, 0x2B, 0x31,
                                                                0x46, 0x47, 0x48, 0x51, 0x52, 0x53};
    return std::find(kCardWaits.begin(), kCardWaits.end(), code) != kCardWaits.end();
}

QWidget* FocusWhileWaiting(std::uint8_t code, QWidget* insertionCancel, QWidget* responseBox)
{
    return WaitsForCard(code) && insertionCancel ? insertionCancel : responseBox;
}

} // namespace pelmora
