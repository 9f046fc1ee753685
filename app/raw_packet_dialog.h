// Tools > Send Raw Packet: any command code and data, framed with its BCC and sent as a transaction.
#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTimer;

namespace pelmora {

class TransactionEngine;

struct RawPacket {
    QString packet; // whole request as hex text, empty when the input is refused
    QString error;  // why the input is refused
};

// Command code: two hex digits. Data: hex digits (blanks between bytes allowed), or text converted with
// AsciiToHex when asText is set.
[[nodiscard]] RawPacket BuildRawPacket(const QString& command, const QString& data, bool asText);

class RawPacketDialog final : public QDialog {
    Q_OBJECT
public:
    // Runs its transactions on the engine; whoever shows the engine's transactions shows these too.
    explicit RawPacketDialog(TransactionEngine& engine, QWidget* parent = nullptr);

    void send();

Q_SIGNALS:
    // The hint that names a raw packet about to be sent, for the window's hints.
    void hintChanged(const QString& hint);

private:
    void refresh();

    TransactionEngine& m_engine;
    QLineEdit* m_command = nullptr;
    QPlainTextEdit* m_data = nullptr;
    QRadioButton* m_asHex = nullptr;
    QRadioButton* m_asText = nullptr;
    QSpinBox* m_timeout = nullptr;
    QLineEdit* m_packet = nullptr;
    QLabel* m_error = nullptr;
    QPushButton* m_send = nullptr;
    QTimer* m_refreshTimer = nullptr; // the packet is built again once typing pauses
};

} // namespace pelmora
