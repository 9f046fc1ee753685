// The values the simulated unit hands out and keeps: its answers, the outcome of an action, where the
// card is, what a command waits for, how the unit is built, and the items of its buffers.
#pragma once

#include "response.h"

#include <QByteArray>
#include <QChar>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <set>
#include <vector>

namespace pelmora::sim {

struct Reply {
    bool reject = false; // the bare reject byte 10h instead of a framed answer
    std::uint8_t code = 0;
    std::uint8_t status = status::kNormal;
    QByteArray data;
    // The answer of a command whose card wait was cancelled: it follows the cancel's own answer.
    bool afterCancel = false;

    static Reply frame(std::uint8_t code, std::uint8_t status, const QByteArray& data = {});
    static Reply bareReject();
};

// What an action produced: the answers to send, in order, and a note for the operator.
struct Outcome {
    std::vector<Reply> replies;
    QString note;
};

enum class CardPosition {
    None,      // no card in the unit
    FrontIdle, // held at the front idle position; a process target card
    Inside,    // taken in and held inside; a process target card
    RearIdle,  // held at the rear idle position; a process target card
    Ejected,   // discharged, waiting to be pulled out; not a process target card
};

enum class WaitKind {
    None,
    Insertion, // a command waits for a card to be inserted (54h cancels)
    Removal,   // a command waits for the discharged card to be pulled out first (55h cancels)
};

struct UnitSettings {
    bool corlis = false;        // writes track 3 only
    bool caseAccessory = false; // case accessory parts fitted: no discharge to the back side
    QByteArray romVersion = "RWSIM Ver 1.00";
    std::set<int> internalImages = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    quint64 transportCount = 0;
    quint64 printCount = 0;
    bool cardInside = false; // the card is inside when the unit starts
};

// One item of the print expansion buffer or the image register, as it arrived.
struct PrintItem {
    std::uint8_t code = 0;
    QString description;
    int bytes = 0;    // data bytes it takes in the buffer
    QStringList dots; // rendering of dot data, one text row per dot row
};

struct ExternalCharacter {
    bool doubleByte = false;
    bool size24 = true;
    QChar number;
    QByteArray dotData; // the dot bytes, column by column
};

// A track buffer, as the data set commands left it.
struct TrackBuffer {
    QByteArray text;
    bool reverse = false; // preset by 35h to 37h: written to the stripe in reverse
    bool preset = false;
};

// The buffer capacity that 41h, 42h and 4Eh share: a print that would not fit gets the overflow status.
constexpr int kPrintBufferBytes = 8192;
// At most this many external images in the register.
constexpr int kImageRegisterItems = 256;

[[nodiscard]] QString CardPositionText(CardPosition position);
// "21h".
[[nodiscard]] QString CodeText(std::uint8_t code);

} // namespace pelmora::sim
