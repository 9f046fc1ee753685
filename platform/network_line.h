// What the programs and their network module (pelmora-network) agree on. Plain C++ with no Qt object in
// it: each side keeps its own QObjects, so the module needs nothing from the program it is loaded into,
// and only QString and QByteArray, of the one QtCore both use, cross between them.
#pragma once

#include <QByteArray>
#include <QString>

namespace pelmora::network_line {

// Raised whenever the two classes below change, so a module of another build is refused, not misread.
constexpr int kInterfaceVersion = 1;
constexpr char kModuleName[] = "pelmora-network";
constexpr char kFactoryName[] = "pelmora_network_line_create";

// What the line tells its owner, on the owner's thread, as the signals of a serial port service.
class LineEvents {
public:
    virtual void lineReceived() = 0;
    virtual void lineLost(const QString& reason) = 0;
    virtual void lineNotice(const QString& text) = 0;
    virtual void lineReady() = 0;

protected:
    ~LineEvents() = default;
};

// A tcp:// or rfc2217:// line: the calls of a serial port service, plus readiness and the time-out.
class Line {
public:
    virtual ~Line() = default;
    virtual void setPortName(const QString& name) = 0;
    virtual bool setSettings(const QString& settingsText) = 0;
    virtual bool open() = 0;
    virtual void close() = 0;
    [[nodiscard]] virtual bool isOpen() const = 0;
    [[nodiscard]] virtual QString errorText() const = 0;
    virtual void discardInput() = 0;
    virtual void discardOutput() = 0;
    virtual bool write(const QByteArray& bytes) = 0;
    virtual QByteArray readAll() = 0;
    [[nodiscard]] virtual bool isReady() const = 0;
    virtual void setConnectTimeoutMs(int ms) = 0;
};

// The module's one entry: a new line reporting to events (which outlives it), or nullptr when the
// module was built for another interface version.
using Factory = Line* (*)(int interfaceVersion, LineEvents* events);

} // namespace pelmora::network_line
