#include "raw_packet_dialog.h"

#include "codec.h"
#include "transaction_engine.h"

#include <QButtonGroup>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>

namespace pelmora {

namespace {
constexpr int kDefaultTimeoutMs = 5000;
constexpr int kTypingPauseMs = 150;

bool isHexDigit(QChar c)
{
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) ||
           (c >= QLatin1Char('A') && c <= QLatin1Char('F')) ||
           (c >= QLatin1Char('a') && c <= QLatin1Char('f'));
}

// The line the window's hints show for a raw packet (whole request as hex text) in place of a command's
// hint; its decoded answer follows under it.
QString rawPacketHint(const QString& packet)
{
    // STX, the code, the data, ETX and BCC: two hex digits each but for the data.
    const qsizetype dataBytes = std::max<qsizetype>(0, packet.size() / 2 - 4);
    const QString data = dataBytes == 0   ? QStringLiteral("no data")
                         : dataBytes == 1 ? QStringLiteral("1 byte of data")
                                          : QStringLiteral("%1 bytes of data").arg(dataBytes);
    return QStringLiteral("Raw packet: command %1h, %2").arg(packet.mid(2, 2), data);
}
} // namespace

RawPacket BuildRawPacket(const QString& command, const QString& data, bool asText)
{
    const QString code = command.trimmed();
    if (code.size() != 2 || !isHexDigit(code.at(0)) || !isHexDigit(code.at(1)))
        return {{}, QStringLiteral("The command code must be two hex digits, for example 58.")};
    QString dataHex;
    if (asText) {
        // A line break typed in the data box is the unit's CR LF.
        dataHex = AsciiToHex(QString(data)
                                 .replace(QLatin1String("\r\n"), QLatin1String("\n"))
                                 .replace(QLatin1Char('\n'), QLatin1String("\r\n")));
    } else {
        // Blanks may separate the bytes, never split one.
        const QStringList groups = data.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
        for (const QString& g : groups) {
            for (const QChar c : g)
                if (!isHexDigit(c))
                    return {{}, QStringLiteral("\"%1\" is not a hex digit.").arg(c)};
            if (g.size() % 2 != 0)
                return {{},
                        QStringLiteral("\"%1\" is not a whole number of bytes: give two hex digits per byte.")
                            .arg(g)};
            dataHex += g.toUpper();
        }
    }
    return {FramePacket(code.toUpper(), dataHex), {}};
}

RawPacketDialog::RawPacketDialog(TransactionEngine& engine, QWidget* parent)
    : QDialog(parent), m_engine(engine)
{
    setObjectName(QStringLiteral("RawPacketDialog"));
    setWindowTitle(QStringLiteral("Send Raw Packet"));
    setModal(false);

    m_command = new QLineEdit(QStringLiteral("58"), this);
    m_command->setObjectName(QStringLiteral("TxtRawCommand"));
    m_command->setAccessibleName(QStringLiteral("Command code"));
    m_command->setMaxLength(2);
    m_data = new QPlainTextEdit(this);
    m_data->setObjectName(QStringLiteral("TxtRawData"));
    m_data->setAccessibleName(QStringLiteral("Data"));
    m_data->setFixedHeight(70);
    // Tab goes on to the next control, as in every other box of the dialog: a tab typed as data would be
    // sent as 09h in text mode. A tab byte is given as hex.
    m_data->setTabChangesFocus(true);
    m_asHex = new QRadioButton(QStringLiteral("Hex"), this);
    m_asHex->setObjectName(QStringLiteral("OptRawHex"));
    m_asHex->setChecked(true);
    m_asText = new QRadioButton(QStringLiteral("Text"), this);
    m_asText->setObjectName(QStringLiteral("OptRawText"));
    auto* group = new QButtonGroup(this);
    group->addButton(m_asHex);
    group->addButton(m_asText);
    m_timeout = new QSpinBox(this);
    m_timeout->setObjectName(QStringLiteral("SpinRawTimeout"));
    m_timeout->setAccessibleName(QStringLiteral("Time-out"));
    m_timeout->setRange(1, 65535);
    m_timeout->setValue(kDefaultTimeoutMs);
    m_timeout->setSuffix(QStringLiteral(" ms"));
    // One line that scrolls, never wrapped: wrapping a packet of 64 KiB of data, 200 000 characters, took
    // a third of a second, and a read-only line box still lets the whole packet be read and copied.
    m_packet = new QLineEdit(this);
    m_packet->setObjectName(QStringLiteral("TxtRawPacket"));
    m_packet->setAccessibleName(QStringLiteral("Packet"));
    m_packet->setReadOnly(true);
    m_packet->setMaxLength(std::numeric_limits<int>::max());
    QFont unshaped = m_packet->font();
    unshaped.setStyleStrategy(QFont::PreferNoShaping);
    m_packet->setFont(unshaped);
    m_error = new QLabel(this);
    m_error->setObjectName(QStringLiteral("LblRawError"));
    m_error->setStyleSheet(QStringLiteral("color: #b00000"));
    m_error->setWordWrap(true);
    m_send = new QPushButton(QStringLiteral("Send"), this);
    m_send->setObjectName(QStringLiteral("CmdRawSend"));
    m_send->setDefault(true);
    auto* close = new QPushButton(QStringLiteral("Close"), this);

    auto* mode = new QHBoxLayout;
    mode->addWidget(m_asHex);
    mode->addWidget(m_asText);
    mode->addStretch();
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Command code (hex):"), m_command);
    form->addRow(QStringLiteral("Data:"), m_data);
    form->addRow(QStringLiteral("Data is:"), mode);
    form->addRow(QStringLiteral("Time-out:"), m_timeout);
    form->addRow(QStringLiteral("Packet:"), m_packet);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_send);
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(m_error);
    layout->addLayout(buttons);
    resize(460, sizeHint().height());

    // The packet is built from the whole data box again on every change: while the operator types or
    // pastes, that waits until the typing pauses, so a keystroke costs the same with 64 KiB as with none.
    m_refreshTimer = new QTimer(this);
    m_refreshTimer->setSingleShot(true);
    m_refreshTimer->setInterval(kTypingPauseMs);
    connect(m_refreshTimer, &QTimer::timeout, this, &RawPacketDialog::refresh);
    connect(m_command, &QLineEdit::textChanged, this, &RawPacketDialog::refresh);
    connect(m_data, &QPlainTextEdit::textChanged, m_refreshTimer, qOverload<>(&QTimer::start));
    connect(m_asHex, &QRadioButton::toggled, this, &RawPacketDialog::refresh);
    connect(m_send, &QPushButton::clicked, this, &RawPacketDialog::send);
    connect(close, &QPushButton::clicked, this, &QDialog::hide);
    // Like the ordinary command buttons, Send waits while a transaction runs.
    connect(&m_engine, &TransactionEngine::begun, this, [this] { m_send->setEnabled(false); });
    connect(&m_engine, &TransactionEngine::ended, this, [this] { refresh(); });
    refresh();
}

void RawPacketDialog::refresh()
{
    m_refreshTimer->stop();
    const RawPacket p = BuildRawPacket(m_command->text(), m_data->toPlainText(), m_asText->isChecked());
    m_packet->setText(p.packet.isEmpty() ? QString() : SpacedHex(p.packet).trimmed());
    m_packet->setCursorPosition(0);
    m_error->setText(p.error);
    m_send->setEnabled(!p.packet.isEmpty() && !m_engine.running());
}

void RawPacketDialog::send()
{
    // Sent before the typing paused: the preview and any refusal are shown for what goes out.
    if (m_refreshTimer->isActive())
        refresh();
    const RawPacket p = BuildRawPacket(m_command->text(), m_data->toPlainText(), m_asText->isChecked());
    if (p.packet.isEmpty() || m_engine.running())
        return;
    // Send is disabled while the transaction runs, which would move the focus on to Close, where Space
    // closes the dialog: it waits on the packet, which does nothing, and comes back to Send, so that
    // Enter sends again rather than closing the dialog.
    const bool sendHadFocus = m_send->hasFocus() || focusWidget() == m_send;
    if (sendHadFocus)
        m_packet->setFocus(Qt::OtherFocusReason);
    // The answer is decoded onto the end of the window's hints: under the previous command's hint it would
    // read as that command's answer, so the hint names the raw packet instead.
    Q_EMIT hintChanged(rawPacketHint(p.packet));
    (void)m_engine.run(p.packet, m_timeout->value());
    if (sendHadFocus && m_send->isEnabled() && isVisible())
        m_send->setFocus(Qt::OtherFocusReason);
}

} // namespace pelmora
