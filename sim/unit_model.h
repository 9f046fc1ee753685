// The simulated card unit's state and its answer to every request: a card slot with one card, the track
// buffers, the print expansion buffer, the image register, the external characters, settings and
// counters. No I/O and no clock: the program feeds it requests and operator actions and sends what it
// returns, so tests and fuzz targets can drive it directly. What each command does is its row of the
// command table (unit_commands.h); the model runs the row and holds the small functions it names.
#pragma once

#include "card_face.h"
#include "command_fields.h"
#include "printed_face.h"
#include "unit_commands.h"
#include "unit_types.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

namespace pelmora::sim {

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

    [[nodiscard]] const UnitSettings& settings() const { return m_config; }
    [[nodiscard]] CardPosition cardPosition() const { return m_position; }
    [[nodiscard]] WaitKind waitKind() const { return m_wait; }
    [[nodiscard]] std::uint8_t waitingCommand() const { return m_pending ? m_pending->command->code : 0; }
    [[nodiscard]] bool coverOpen() const { return m_coverOpen; }
    [[nodiscard]] bool jammed() const { return m_jammed; }
    [[nodiscard]] QByteArray cardTrack(int track) const { return m_cardTracks.at(track - 1); }
    [[nodiscard]] QByteArray trackBuffer(int track) const { return m_buffers.at(track - 1).text; }
    [[nodiscard]] const TrackBuffer& trackBufferState(int track) const { return m_buffers.at(track - 1); }
    [[nodiscard]] const std::vector<PrintItem>& printBuffer() const { return m_printItems; }
    [[nodiscard]] const std::vector<PrintItem>& barcodes() const { return m_barcodes; }
    [[nodiscard]] const std::vector<PrintItem>& imageRegister() const { return m_images; }
    [[nodiscard]] const std::map<QString, ExternalCharacter>& externalCharacters() const { return m_fonts; }
    [[nodiscard]] const QStringList& printedFace() const { return m_face.lines(); }
    // The face dot for dot, and the buffers it would print: every command the unit accepted, applied
    // as the console's card face applies it.
    [[nodiscard]] const CardFace& cardFace() const { return m_card; }
    [[nodiscard]] quint64 transportCount() const { return m_transportCount; }
    [[nodiscard]] quint64 printCount() const { return m_printCount; }
    [[nodiscard]] quint64 cleaningCount() const { return m_cleaningCount; }
    // Buzzer, LED colour, LED operation; 0 where a 5Ah never set one.
    [[nodiscard]] QByteArray ledBuzzer() const { return m_ledBuzzer; }
    [[nodiscard]] std::optional<bool> cleaningButton() const { return m_cleaningButton; }
    [[nodiscard]] const std::map<QByteArray, QByteArray>& variousSettings() const { return m_settings91; }
    // Bytes the print expansion buffer holds (41h, 42h, 4Eh).
    [[nodiscard]] int printBufferBytes() const;

    // The 59h answer data.
    [[nodiscard]] QByteArray sensorStatus() const;

private:
    friend const std::vector<UnitCommand>& UnitCommands();

    struct Pending {
        const UnitCommand* command;
        QByteArray data;
    };

    // Running a row: what it needs, then its change and its answer.
    [[nodiscard]] std::optional<Outcome> unmetNeed(const UnitCommand& command, const QByteArray& data) const;
    Outcome run(const UnitCommand& command, const QByteArray& data);
    [[nodiscard]] bool hasTargetCard() const;
    void startWait(const UnitCommand& command, const QByteArray& data);
    void cancelWait(const UnitCommand& command, Outcome* out);
    // Ends the wait with this status for the waiting command (cover opened, jam).
    Outcome abortWait(std::uint8_t status, const QString& why);

    // Refusals of this build of the unit.
    [[nodiscard]] std::optional<Verdict> corlisRefusal(const QByteArray& data) const;
    [[nodiscard]] std::optional<Verdict> backDischargeRefusal(const QByteArray& data) const;

    // State changes (unit_changes.cpp).
    Verdict readCardTrack(const UnitCommand& command, const QByteArray& data);
    Verdict writeTracks(const UnitCommand& command, const QByteArray& data);
    Verdict presetTrack(const UnitCommand& command, const QByteArray& data);
    Verdict clearPrintBuffer(const UnitCommand& command, const QByteArray& data);
    Verdict clearAllBuffers(const UnitCommand& command, const QByteArray& data);
    Verdict printData(const UnitCommand& command, const QByteArray& data);
    Verdict internalImage(const UnitCommand& command, const QByteArray& data);
    Verdict lineImage(const UnitCommand& command, const QByteArray& data);
    Verdict blockImage(const UnitCommand& command, const QByteArray& data);
    Verdict externalImage(const UnitCommand& command, const QByteArray& data, bool block);
    Verdict doubleByteCharacter(const UnitCommand& command, const QByteArray& data);
    Verdict singleByteCharacter(const UnitCommand& command, const QByteArray& data);
    Verdict externalCharacter(const UnitCommand& command, const QByteArray& data, bool doubleByte);
    Verdict barcode(const UnitCommand& command, const QByteArray& data);
    Verdict eraseAndPrint(const UnitCommand& command, const QByteArray& data);
    Verdict printOnly(const UnitCommand& command, const QByteArray& data);
    Verdict eraseOnly(const UnitCommand& command, const QByteArray& data);
    Verdict dischargeChoice(const UnitCommand& command, const QByteArray& data);
    Verdict toRearIdle(const UnitCommand& command, const QByteArray& data);
    Verdict toFrontIdle(const UnitCommand& command, const QByteArray& data);
    Verdict clean(const UnitCommand& command, const QByteArray& data);
    Verdict setLedBuzzer(const UnitCommand& command, const QByteArray& data);
    Verdict setCleaningButton(const UnitCommand& command, const QByteArray& data);
    Verdict reset(const UnitCommand& command, const QByteArray& data);
    Verdict setVarious(const UnitCommand& command, const QByteArray& data);

    // Answer data.
    [[nodiscard]] QByteArray cardTrackAnswer(const UnitCommand& command) const;
    [[nodiscard]] QByteArray trackBufferAnswer(const UnitCommand& command) const;
    [[nodiscard]] QByteArray romVersionAnswer(const UnitCommand& command) const;
    [[nodiscard]] QByteArray sensorStatusAnswer(const UnitCommand& command) const;
    [[nodiscard]] QByteArray transportCountAnswer(const UnitCommand& command) const;
    [[nodiscard]] QByteArray printCountAnswer(const UnitCommand& command) const;

    [[nodiscard]] bool printBufferTakes(qsizetype bytes) const;
    // A failed status, with why for the operator's note.
    Verdict refuse(std::uint8_t status, const QString& why);
    [[nodiscard]] QString bufferFullText(qsizetype bytes) const;
    // 41h and 42h: a position off the card or a full buffer gives 51h.
    std::optional<Verdict> printPlaceRefusal(const PrintHeaderFields& header, qsizetype bytes);
    void print();
    void discharge(char method);

    UnitSettings m_config;
    CardPosition m_position = CardPosition::None;
    WaitKind m_wait = WaitKind::None;
    std::optional<Pending> m_pending;
    bool m_coverOpen = false;
    bool m_jammed = false;

    std::array<QByteArray, 3> m_cardTracks;
    PrintedFace m_face;
    CardFace m_card;
    std::array<TrackBuffer, 3> m_buffers;
    std::vector<PrintItem> m_printItems; // 41h, 42h
    std::vector<PrintItem> m_barcodes;   // 4Eh
    std::vector<PrintItem> m_images;     // 43h, 4Dh
    std::map<QString, ExternalCharacter> m_fonts;

    QByteArray m_ledBuzzer = QByteArray(3, '\0');
    std::optional<bool> m_cleaningButton;
    std::map<QByteArray, QByteArray> m_settings91;
    // Why the change just run refused its data; the operator's note tells it.
    QString m_why;
    quint64 m_transportCount = 0;
    quint64 m_printCount = 0;
    quint64 m_cleaningCount = 0;
};

} // namespace pelmora::sim
