// What the serial port service asks of each kind of port, and what the programs and their network module
// (pelmora-network) agree on. Plain C++ with no Qt object in it: each side keeps its own QObjects, so the
// module needs nothing from the program it is loaded into, and only QString and QByteArray, of the one
// QtCore both use, cross between them.
#pragma once

#include <QByteArray>
#include <QString>

namespace pelmora::port_line {

// Raised whenever the two classes below change, so a module of another build is refused, not misread.
constexpr int kInterfaceVersion = 2;
constexpr char kNetworkModuleName[] = "pelmora-network";
constexpr char kNetworkFactoryName[] = "pelmora_network_line_create";

// What a line tells the service that owns it, on the owner's thread; the service passes it on as its
// signals.
class Events {
public:
    virtual void lineReceived() = 0;
    virtual void lineLost(const QString& reason) = 0;
    virtual void lineNotice(const QString& text) = 0;
    // The line carries data from now on (a local device at once, a network one once connected).
    virtual void lineReady() = 0;

protected:
    ~Events() = default;
};

// One kind of port. The service keeps the device text and the settings text, checks them, and hands
// them over when the line opens.
class Line {
public:
    virtual ~Line() = default;
    // connectTimeoutMs bounds a network connection and a server's answers (0: the line's own).
    virtual bool open(const QString& device, const QString& settingsText, int connectTimeoutMs) = 0;
    // New settings for an open line; the text is one ParseLineSettings takes.
    virtual void changeSettings(const QString& settingsText) = 0;
    virtual void close() = 0;
    [[nodiscard]] virtual bool isOpen() const = 0;
    [[nodiscard]] virtual bool isReady() const = 0;
    [[nodiscard]] virtual QString errorText() const = 0;
    virtual void discardInput() = 0;
    virtual void discardOutput() = 0;
    virtual bool write(const QByteArray& bytes) = 0;
    virtual QByteArray readAll() = 0;
    // Bytes written that the device has not taken yet, as far as the line can tell.
    [[nodiscard]] virtual qint64 bytesToWrite() const { return 0; }
};

// The network module's one entry: a new tcp:// or rfc2217:// line reporting to events (which outlives
// it), or nullptr when the module was built for another interface version.
using Factory = Line* (*)(int interfaceVersion, Events* events);

} // namespace pelmora::port_line
