// The card face that the commands sent so far would print: the print expansion buffer (41h text, 42h
// internal images, 4Eh barcodes), the image register (43h and 4Dh), the registered external characters
// (44h, 45h) and the printed face. It takes each command as it went on the line, code and data bytes,
// once the unit has accepted it, so the console and the simulated unit feed it alike and agree dot for
// dot.
#pragma once

#include "dot_bitmap.h"
#include "print_text.h"

#include <QByteArray>
#include <QRect>
#include <QStringList>

#include <cstdint>

namespace pelmora {

class CardFace {
public:
    // A command the unit accepted: its code and its data bytes. Commands that touch no part of the
    // face are ignored.
    void apply(std::uint8_t code, const QByteArray& data);
    // A request packet as bytes (STX, code, data, ETX, BCC); false, and nothing applied, when the
    // bytes are not one.
    bool applyPacket(const QByteArray& packet);
    // A fresh unit with a blank card.
    void clear();

    [[nodiscard]] const DotBitmap& face() const { return m_face; }
    [[nodiscard]] const DotBitmap& printBuffer() const { return m_printBuffer; }
    [[nodiscard]] const DotBitmap& imageRegister() const { return m_imageRegister; }
    // What the next print would put on the face.
    [[nodiscard]] DotBitmap pending() const;
    [[nodiscard]] const RegisteredCharacters& characters() const { return m_characters; }
    [[nodiscard]] int barcodeCount() const { return m_barcodes; }
    // The commands accepted but not drawn, each with why ("41h not drawn: the X field \"\" is not one
    // to four digits"), newest last; the last kNotDrawnKept of them.
    static constexpr int kNotDrawnKept = 5;
    [[nodiscard]] const QStringList& notDrawn() const { return m_notDrawn; }
    // Face rectangle of the character cells of the last 41h text.
    [[nodiscard]] QRect lastTextCells() const { return m_lastTextCells; }

    // 41h data drawn on a layer of its own, with the characters registered so far: where a text being
    // composed would land. cells receives the face rectangle of its character cells.
    [[nodiscard]] DotBitmap draft(const QByteArray& data41, QRect* cells = nullptr) const;

private:
    void printText(const QByteArray& data);
    void internalImage(const QByteArray& data);
    void externalImage(const QByteArray& data, bool block);
    void registerCharacter(const QByteArray& data, bool doubleByte);
    void barcode(const QByteArray& data);
    void notDrawn(std::uint8_t code, const QString& why, const char* what = "not drawn");

    DotBitmap m_face;
    DotBitmap m_printBuffer;
    DotBitmap m_imageRegister;
    RegisteredCharacters m_characters;
    int m_barcodes = 0;
    QRect m_lastTextCells;
    QStringList m_notDrawn;
};

} // namespace pelmora
