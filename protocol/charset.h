// The system character set: the one converter between text and the bytes that travel on the line.
#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

namespace pelmora {

class Charset {
public:
    // Windows-1252, the default on systems without an active code page.
    Charset();
    ~Charset();
    Charset(const Charset&) = delete;
    Charset& operator=(const Charset&) = delete;

    // A single- or double-byte set known to iconv ("Shift_JIS", "GBK", "Big5", "CP1252", ...).
    // Returns null and fills error when the name is unknown or the set is not byte-oriented.
    static std::unique_ptr<Charset> create(const QString& name, QString* error);

    // The set used by the codec and the answer decoder; replaced once at start by --codepage.
    static const Charset& system();
    static bool selectSystem(const QString& name, QString* error);

    [[nodiscard]] QString name() const;
    // Text to bytes; a character the set cannot represent becomes "?".
    [[nodiscard]] QByteArray encode(const QString& text) const;
    // Bytes to text for the operator: characters in the set as they are, a control byte or a byte that
    // starts no character as a visible placeholder such as <0D>.
    [[nodiscard]] QString decodeForDisplay(const QByteArray& bytes) const;
    // True when the byte alone is no character but starts a two-byte one: a lead byte of a double-byte
    // set. Never true in a one-byte set.
    [[nodiscard]] bool isLeadByte(unsigned char byte) const;

private:
    struct Impl;
    explicit Charset(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> m_impl;
};

// The placeholder shown for a byte that has no printable character.
[[nodiscard]] QString BytePlaceholder(unsigned char byte);

} // namespace pelmora
