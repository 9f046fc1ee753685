// The rows of the unit's command table, in the order of the command codes.
#include "unit_commands.h"

#include "codec.h"
#include "unit_data.h"
#include "unit_model.h"

namespace pelmora::sim {

namespace {

// An empty result means the data passes. A fault starts with a blank because unmetNeed puts it
// right behind the code text, so 40h sent with one byte gives "40h takes no data."
QString noData(const QByteArray& data)
{
    return data.isEmpty() ? QString() : QStringLiteral(" takes no data.");
}

// Both bounds are inclusive and compared as characters, not as numbers. The length is tested
// first, so empty data never reaches at(0), and two digits such as "12" fail even when each is in
// range. The refusals in the model read data.at(0) with no test of their own: a row that has one
// of them needs a check built on this function.
QString oneDigit(const QByteArray& data, char low, char high)
{
    if (data.size() == 1 && data.at(0) >= low && data.at(0) <= high)
        return {};
    return QStringLiteral(" takes one digit %1 to %2.").arg(QLatin1Char(low)).arg(QLatin1Char(high));
}

// A track mask: bit 0 track 1, bit 1 track 2, bit 2 track 3.
QString writeMask(const QByteArray& data)
{
    // '5' is binary 101 and names tracks 1 and 3. '0' is turned down because it names no track,
    // and '7' names all three.
    return oneDigit(data, '1', '7');
}

QString dischargeMethod(const QByteArray& data)
{
    // The addition is done in a type wider than char, hence the cast. kLastDischargeMethod has to
    // stay at 9 or below: with 10 the upper bound would be ':', which is no digit.
    return oneDigit(data, '0', static_cast<char>('0' + kLastDischargeMethod));
}

// 50h and 5Bh: 0 or 1.
QString choice(const QByteArray& data)
{
    return oneDigit(data, '0', '1');
}

using M = UnitModel;
using need::kAll;
using need::kCoverClosed;
using need::kNoJam;
using need::kTargetCard;
// With kNoWait, a row that needs kTargetCard answers 22h at once when there is no card. With
// kForCard the request is kept and run once a card is inserted; request() doesn't look at
// kTargetCard for such rows.
constexpr CardWait kNoWait = CardWait::None;
constexpr CardWait kForCard = CardWait::ForCard;

} // namespace

// Built on the first call and kept until the program ends. A waiting command holds a pointer to
// its row, so the rows must neither move nor change once the table exists. Rows that stop early
// take the defaults of UnitCommand: no answer when stopped, no cancelled wait, track 0, no name.
// Several codes share one change or answer, which gets the row as its argument and can tell by
// code or track which of them it serves: 21h, 22h and 23h differ in just these two fields.
const std::vector<UnitCommand>& UnitCommands()
{
    // code, needs, wait, data check, refusal, change, answer, answers when stopped, cancels a wait,
    // track, name
    static const std::vector<UnitCommand> table = {
        {0x21, kAll, kForCard, noData, nullptr, &M::readCardTrack, &M::cardTrackAnswer, false, false, 1},
        {0x22, kAll, kForCard, noData, nullptr, &M::readCardTrack, &M::cardTrackAnswer, false, false, 2},
        {0x23, kAll, kForCard, noData, nullptr, &M::readCardTrack, &M::cardTrackAnswer, false, false, 3},
        {0x25, kAll | kTargetCard, kNoWait, noData, nullptr, &M::readCardTrack, &M::cardTrackAnswer, false,
         false, 1},
        {0x26, kAll | kTargetCard, kNoWait, noData, nullptr, &M::readCardTrack, &M::cardTrackAnswer, false,
         false, 2},
        {0x27, kAll | kTargetCard, kNoWait, noData, nullptr, &M::readCardTrack, &M::cardTrackAnswer, false,
         false, 3},
        {0x29, kAll, kForCard, noData, nullptr, nullptr, &M::trackBufferAnswer, false, false, 1},
        {0x2A, kAll, kForCard, noData, nullptr, nullptr, &M::trackBufferAnswer, false, false, 2},
        {0x2B, kAll, kForCard, noData, nullptr, nullptr, &M::trackBufferAnswer, false, false, 3},
        {0x31, kAll, kForCard, writeMask, &M::corlisRefusal, &M::writeTracks, nullptr},
        {0x32, kAll | kTargetCard, kNoWait, writeMask, &M::corlisRefusal, &M::writeTracks, nullptr},
        {0x35, kAll, kNoWait, nullptr, nullptr, &M::presetTrack, nullptr},
        {0x36, kAll, kNoWait, nullptr, nullptr, &M::presetTrack, nullptr},
        {0x37, kAll, kNoWait, nullptr, nullptr, &M::presetTrack, nullptr},
        {0x38, kAll, kNoWait, nullptr, nullptr, &M::presetTrack, nullptr},
        {0x39, kAll, kNoWait, nullptr, nullptr, &M::presetTrack, nullptr},
        {0x3A, kAll, kNoWait, nullptr, nullptr, &M::presetTrack, nullptr},
        {0x3B, kAll, kNoWait, nullptr, nullptr, &M::presetTrack, nullptr},
        {0x3C, kAll, kNoWait, nullptr, nullptr, &M::presetTrack, nullptr},
        {0x3D, kAll, kNoWait, nullptr, nullptr, &M::presetTrack, nullptr},
        {0x40, kAll, kNoWait, noData, nullptr, &M::clearPrintBuffer, nullptr},
        {0x41, kAll, kNoWait, nullptr, nullptr, &M::printData, nullptr},
        {0x42, kAll, kNoWait, nullptr, nullptr, &M::internalImage, nullptr},
        {0x43, kAll, kNoWait, nullptr, nullptr, &M::lineImage, nullptr},
        {0x44, kAll, kNoWait, nullptr, nullptr, &M::doubleByteCharacter, nullptr},
        {0x45, kAll, kNoWait, nullptr, nullptr, &M::singleByteCharacter, nullptr},
        {0x46, kAll, kForCard, dischargeMethod, &M::backDischargeRefusal, &M::eraseAndPrint, nullptr},
        {0x47, kAll, kForCard, dischargeMethod, &M::backDischargeRefusal, &M::printOnly, nullptr},
        {0x48, kAll, kForCard, dischargeMethod, &M::backDischargeRefusal, &M::eraseOnly, nullptr},
        {0x49, kAll, kNoWait, noData, nullptr, &M::clearAllBuffers, nullptr},
        {0x4D, kAll, kNoWait, nullptr, nullptr, &M::blockImage, nullptr},
        {0x4E, kAll, kNoWait, nullptr, nullptr, &M::barcode, nullptr},
        {0x50, kAll | kTargetCard, kNoWait, choice, nullptr, &M::dischargeChoice, nullptr},
        {0x51, kAll | kTargetCard, kNoWait, noData, nullptr, &M::toRearIdle, nullptr},
        {0x52, kAll, kForCard, noData, nullptr, &M::clean, nullptr},
        {0x53, kAll | kTargetCard, kNoWait, noData, nullptr, &M::toFrontIdle, nullptr},
        // The cancels and the reset are served while another command waits for a card.
        {0x54, kCoverClosed | kNoJam, kNoWait, noData, nullptr, nullptr, nullptr, false, true},
        {0x55, kCoverClosed | kNoJam, kNoWait, noData, nullptr, nullptr, nullptr, false, true},
        {0x58, kAll, kNoWait, noData, nullptr, nullptr, &M::romVersionAnswer},
        // The sensor status still reports while the cover is open or a card is jammed.
        {0x59, kAll, kNoWait, noData, nullptr, nullptr, &M::sensorStatusAnswer, true},
        {0x5A, kAll, kNoWait, nullptr, nullptr, &M::setLedBuzzer, nullptr},
        {0x5B, kAll, kNoWait, choice, nullptr, &M::setCleaningButton, nullptr},
        // The reset is what ends a jam.
        {0x5F, kCoverClosed, kNoWait, noData, nullptr, &M::reset, nullptr, false, true, 0, "Reset"},
        {0x91, kAll, kNoWait, nullptr, nullptr, &M::setVarious, nullptr},
        {0x95, kAll, kNoWait, noData, nullptr, nullptr, &M::transportCountAnswer},
        {0x96, kAll, kNoWait, noData, nullptr, nullptr, &M::printCountAnswer},
    };
    return table;
}

const UnitCommand* FindUnitCommand(std::uint8_t code)
{
    // The first row with the code wins, so a second row for the same code would never be reached.
    // The search doesn't depend on the rows being sorted.
    for (const UnitCommand& c : UnitCommands())
        if (c.code == code)
            return &c;
    // request() turns this into an invalid status for the host, ahead of any look at the cover, a
    // jam or a waiting command.
    return nullptr;
}

// Used for the operator's notes alone, never for what goes to the host: 5Fh reads "Reset", while
// 54h, which has no name in its row, reads "54h".
QString CommandName(const UnitCommand& command)
{
    return command.name ? QString::fromLatin1(command.name) : CodeText(command.code);
}

} // namespace pelmora::sim
