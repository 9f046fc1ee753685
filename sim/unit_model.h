// The simulated card unit's state and its answer to every request: a card slot with one card, the track
// buffers, the print expansion buffer, the image register, the external characters, settings and
// counters. No I/O and no clock: the program feeds it requests and operator actions and sends what it
// returns, so tests and fuzz targets can drive it directly.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <vector>

namespace pelmora::sim {

// Status bytes the unit answers with.
namespace status {
constexpr std::uint8_t kNormal = 0x20;
constexpr std::uint8_t kNoCard = 0x22;
constexpr std::uint8_t kNoStartOrEnd = 0x32; // a blank track
constexpr std::uint8_t kBadCharacter = 0x34;
constexpr std::uint8_t kWriteError = 0x37; // a track the unit cannot write (Corlis style: tracks 1, 2)
constexpr std::uint8_t kJam = 0x38;
constexpr std::uint8_t kCoverOpen = 0x40;
constexpr std::uint8_t kInvalid = 0x41;    // unknown command, or a parameter it cannot take
constexpr std::uint8_t kBadDotData = 0x4C; // malformed 43h, 4Dh, 44h or 45h data
constexpr std::uint8_t kOverflow = 0x51; // over-long track text, a print position off the card, a full buffer
} // namespace status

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

// The buffer capacity that 41h, 42h and 4Eh share: a print that would not fit gets the overflow status.
constexpr int kPrintBufferBytes = 8192;
// At most this many external images in the register.
constexpr int kImageRegisterItems = 256;

class UnitModel {
public:
    explicit UnitModel(UnitSettings settings = {});

    // A request frame with a correct block check.
    Outcome request(std::uint8_t code, const QByteArray& data);

    // Operator actions at the unit.
    Outcome insertCard();
    Outcome removeCard();
    Outcome openCover();
    Outcome closeCover();
    Outcome jam();
    // The unit gives up waiting for a card: the waiting command answers 22h.
    Outcome giveUpWait();

    [[nodiscard]] CardPosition cardPosition() const { return m_position; }
    [[nodiscard]] WaitKind waitKind() const { return m_wait; }
    [[nodiscard]] std::uint8_t waitingCommand() const { return m_pending ? m_pending->code : 0; }
    [[nodiscard]] bool coverOpen() const { return m_coverOpen; }
    [[nodiscard]] bool jammed() const { return m_jammed; }
    [[nodiscard]] QByteArray cardTrack(int track) const { return m_cardTracks.at(track - 1); }
    [[nodiscard]] QByteArray trackBuffer(int track) const { return m_buffers.at(track - 1).text; }
    [[nodiscard]] const std::vector<PrintItem>& printBuffer() const { return m_printItems; }
    [[nodiscard]] const std::vector<PrintItem>& barcodes() const { return m_barcodes; }
    [[nodiscard]] const std::vector<PrintItem>& imageRegister() const { return m_images; }
    [[nodiscard]] const std::map<QString, ExternalCharacter>& externalCharacters() const { return m_fonts; }
    [[nodiscard]] const QStringList& printedFace() const { return m_face; }
    [[nodiscard]] quint64 transportCount() const { return m_transportCount; }
    [[nodiscard]] quint64 printCount() const { return m_printCount; }
    [[nodiscard]] quint64 cleaningCount() const { return m_cleaningCount; }
    [[nodiscard]] QByteArray ledBuzzer() const { return m_ledBuzzer; }
    [[nodiscard]] std::optional<bool> cleaningButton() const { return m_cleaningButton; }
    [[nodiscard]] const std::map<QByteArray, QByteArray>& variousSettings() const { return m_settings91; }

    // The 59h answer data.
    [[nodiscard]] QByteArray sensorStatus() const;
    // Everything the operator may want to see, as lines of text.
    [[nodiscard]] QString statusReport() const;

private:
    struct TrackBuffer {
        QByteArray text;
        bool reverse = false; // preset by 35h to 37h: written to the stripe in reverse
        bool preset = false;
    };
    struct Pending {
        std::uint8_t code;
        QByteArray data;
    };

    [[nodiscard]] bool hasTargetCard() const;
    Reply runCardCommand(std::uint8_t code, const QByteArray& data);
    Outcome runCommand(std::uint8_t code, const QByteArray& data);
    std::optional<Reply> checkCardCommand(std::uint8_t code, const QByteArray& data) const;
    Outcome cancelWait(std::uint8_t cancelCode, const QString& why);
    // Ends the wait with this status for the waiting command (cover opened, jam).
    Outcome abortWait(std::uint8_t status, const QString& why);
    void startWait(std::uint8_t code, const QByteArray& data);

    Reply presetTrack(std::uint8_t code, const QByteArray& data);
    Reply writeTracks(std::uint8_t code, const QByteArray& data);
    Reply readTrack(std::uint8_t code, int track) const;
    Reply printData(const QByteArray& data);
    Reply internalImage(const QByteArray& data);
    Reply externalImage(std::uint8_t code, const QByteArray& data);
    Reply externalCharacter(std::uint8_t code, const QByteArray& data);
    Reply barcode(const QByteArray& data);
    Reply printAndDischarge(std::uint8_t code, const QByteArray& data);
    Reply ledBuzzer(const QByteArray& data);
    [[nodiscard]] int printBufferBytes() const;
    void discharge(char method);
    void reset();

    UnitSettings m_config;
    CardPosition m_position = CardPosition::None;
    WaitKind m_wait = WaitKind::None;
    std::optional<Pending> m_pending;
    bool m_coverOpen = false;
    bool m_jammed = false;

    std::array<QByteArray, 3> m_cardTracks;
    QStringList m_face;
    std::array<TrackBuffer, 3> m_buffers;
    std::vector<PrintItem> m_printItems; // 41h, 42h
    std::vector<PrintItem> m_barcodes;   // 4Eh
    std::vector<PrintItem> m_images;     // 43h, 4Dh
    std::map<QString, ExternalCharacter> m_fonts;

    QByteArray m_ledBuzzer = QByteArray(3, '\0'); // buzzer, LED colour, LED operation; 0: never set
    std::optional<bool> m_cleaningButton;
    std::map<QByteArray, QByteArray> m_settings91;
    quint64 m_transportCount = 0;
    quint64 m_printCount = 0;
    quint64 m_cleaningCount = 0;
};

[[nodiscard]] QString CardPositionText(CardPosition position);

} // namespace pelmora::sim
