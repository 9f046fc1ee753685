// Telnet framing and the COM-PORT-OPTION of RFC 2217, as the rfc2217:// port speaks them. No sockets:
// bytes in, bytes out, so every sequence (split ones included) can be checked without a server.
#pragma once

#include "serial_port.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <cstdint>
#include <deque>
#include <vector>

namespace pelmora::telnet {

constexpr std::uint8_t kIac = 0xFF;
constexpr std::uint8_t kDont = 0xFE;
constexpr std::uint8_t kDo = 0xFD;
constexpr std::uint8_t kWont = 0xFC;
constexpr std::uint8_t kWill = 0xFB;
constexpr std::uint8_t kSb = 0xFA;
constexpr std::uint8_t kSe = 0xF0;

constexpr std::uint8_t kOptBinary = 0;
constexpr std::uint8_t kOptEcho = 1;
constexpr std::uint8_t kOptSuppressGoAhead = 3;
constexpr std::uint8_t kOptComPort = 44;

// COM-PORT-OPTION commands from the client; the server answers with the same command plus 100.
constexpr std::uint8_t kSetBaudRate = 1;
constexpr std::uint8_t kSetDataSize = 2;
constexpr std::uint8_t kSetParity = 3;
constexpr std::uint8_t kSetStopSize = 4;
constexpr std::uint8_t kServerOffset = 100;

// A subnegotiation longer than this is dropped: a hostile server cannot fill memory with one.
constexpr int kMaxSubnegotiationBytes = 512;

// IAC doubled, so a data byte FFh is never read as a command.
[[nodiscard]] QByteArray EscapeData(const QByteArray& data);
[[nodiscard]] QByteArray Command(std::uint8_t verb, std::uint8_t option);
// IAC SB option payload IAC SE, with IAC in the payload doubled.
[[nodiscard]] QByteArray Subnegotiation(std::uint8_t option, const QByteArray& payload);

struct Event {
    enum class Kind { Negotiation, Subnegotiation };
    Kind kind = Kind::Negotiation;
    std::uint8_t verb = 0; // WILL, WONT, DO or DONT for a negotiation
    std::uint8_t option = 0;
    QByteArray payload; // a subnegotiation's bytes, unescaped
};

// Splits a received stream into data and Telnet events; a sequence cut between two reads is continued
// by the next. Commands without an option (NOP, GA, DM, ...) are dropped.
class Decoder {
public:
    // Appends data bytes to *data and events to *events.
    void feed(const QByteArray& bytes, QByteArray* data, std::vector<Event>* events);
    // Without binary mode the sender stuffs a NUL after CR, which goes again here.
    void setBinary(bool binary) { m_binary = binary; }

private:
    enum class State { Data, Iac, Verb, SbOption, SbData, SbIac };
    State m_state = State::Data;
    std::uint8_t m_verb = 0;
    Event m_sb;
    bool m_sbOverflow = false;
    bool m_binary = false;
    bool m_afterCr = false;
};

// RFC 2217 values of a line setting; 0 where the setting has no RFC 2217 value.
[[nodiscard]] std::uint8_t ParityValue(char parity);
[[nodiscard]] std::uint8_t StopSizeValue(int stopBits);

// One Telnet connection with the COM-PORT-OPTION: offers binary mode both ways and the option, sends the
// line settings once the server takes the option, and checks each of the server's answers against what
// was asked. Everything to send goes into the outbox; the owner writes it to the socket.
class ComPortSession {
public:
    enum class State { Negotiating, Ready, Failed };

    // The offers that open the session, and the settings to ask for once the server agrees.
    void start(const LineSettings& settings);
    // Asks for new line settings; the answers are checked as they arrive.
    void requestSettings(const LineSettings& settings);
    // Received bytes: returns the data; replies and pending settings go to the outbox.
    QByteArray receive(const QByteArray& bytes);
    // Data to send, IAC-escaped (and CR NUL-stuffed while the server has not agreed to binary mode).
    [[nodiscard]] QByteArray encodeData(const QByteArray& data) const;

    [[nodiscard]] QByteArray takeOutbox();
    [[nodiscard]] State state() const { return m_state; }
    // Why the session failed, for the operator ("the server refused 38400 bit/s (it set 9600)").
    [[nodiscard]] QString failure() const { return m_failure; }
    // Settings asked for and not yet answered.
    [[nodiscard]] int pendingAnswers() const { return static_cast<int>(m_asked.size()); }

private:
    enum class Side : std::uint8_t { No, WantYes, Yes };
    struct Asked {
        std::uint8_t command = 0;
        QByteArray value;
    };
    void negotiate(std::uint8_t verb, std::uint8_t option);
    void answer(const QByteArray& payload);
    void sendSettings(const LineSettings& settings);
    void fail(const QString& why);
    [[nodiscard]] bool comPortAgreed() const { return m_us[kOptComPort] == Side::Yes; }

    Decoder m_decoder;
    State m_state = State::Negotiating;
    std::array<Side, 256> m_us{};  // options this end performs (WILL / WONT)
    std::array<Side, 256> m_him{}; // options the server performs (DO / DONT)
    // Options already refused (DONT / WONT sent for them): a server asking again is not answered again,
    // so one that repeats a request for ever gets one refusal, not one each time.
    std::array<bool, 256> m_refusedHim{};
    std::array<bool, 256> m_refusedUs{};
    bool m_haveWaiting = false;
    LineSettings m_waiting; // settings asked for before the server took the option
    std::deque<Asked> m_asked;
    QByteArray m_outbox;
    QString m_failure;
};

} // namespace pelmora::telnet
