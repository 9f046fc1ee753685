// Console commands of the simulated unit, mapped onto the model's operator actions.
#include "unit_console.h"

#include "card_picture.h"
#include "line_faults.h"
#include "unit_report.h"

#include <QRegularExpression>

namespace pelmora::sim {

namespace {
// Taken as it is when no size is typed, without passing through ParseByteSize, so it has to stay
// within kMaxNoiseBytes by itself.
constexpr qint64 kDefaultNoiseBytes = 1024 * 1024;
}

QString ConsoleHelpText()
{
    // The default and the largest noise size are written out in this text. A change to
    // kDefaultNoiseBytes or kMaxNoiseBytes needs the same change here.
    return QStringLiteral(
        "Console commands (type them on the unit's standard input):\n"
        "  insert        insert a card; a command waiting for one goes on\n"
        "  remove        pull the card out (a discharged card, or any card by hand)\n"
        "  open          open the cover: commands answer 40h, a waiting command ends with 40h\n"
        "  close         close the cover\n"
        "  jam           jam the card: commands answer 38h until the host resets (5Fh)\n"
        "  status        show the card, tracks, track buffers, print buffer, barcodes,\n"
        "                images, external characters, printed face, settings and counters\n"
        "  face FILE.png save the printed face as a PNG picture (glyph shapes are ours)\n"
        "  noise [SIZE]  send a burst of noise now (default 1MiB, at most 64MiB; K, KiB, M, MiB allowed)\n"
        "  help          show this list\n"
        "  quit          end the unit\n");
}

QString MaxNoiseText()
{
    // The division drops any remainder, so the text is exact only while the limit is a whole
    // number of MiB.
    return QStringLiteral("%1MiB").arg(kMaxNoiseBytes / (1024 * 1024));
}

qint64 ParseByteSize(const QString& text, SizeFault* fault)
{
    // Compiled once, on the first call. The pattern has no sign and no decimal point, so "-1" and
    // "1.5M" are not sizes, while "0" is one.
    static const QRegularExpression pattern(QStringLiteral("^\\s*(\\d+)\\s*(K|KIB|KB|M|MIB|MB)?\\s*$"),
                                            QRegularExpression::CaseInsensitiveOption);
    // -1 can't be mistaken for a count, since the pattern lets no negative number through. The
    // caller may pass no fault pointer.
    const auto fail = [fault](SizeFault why) {
        if (fault)
            *fault = why;
        return qint64(-1);
    };
    const auto m = pattern.match(text);
    if (!m.hasMatch())
        return fail(SizeFault::NotASize);
    const QString unit = m.captured(2).toUpper();
    // The first letter decides, so K, KB and KiB all mean 1024. Without a unit the capture is
    // empty and the number counts bytes.
    const qint64 multiplier = unit.startsWith(QLatin1Char('K'))   ? qint64(1024)
                              : unit.startsWith(QLatin1Char('M')) ? qint64(1024) * 1024
                                                                  : qint64(1);
    // Digits beyond what a 64-bit count holds, or a product above the limit, are too large; the test
    // comes before the multiplication, which could otherwise overflow.
    bool ok = false;
    const qint64 value = m.captured(1).toLongLong(&ok);
    // Dividing the limit keeps the test within range: for "65M" the limit divided by 1 MiB is 64,
    // and 65 is too large, while "64M" passes and gives 67108864. A failed conversion can only
    // mean too many digits here, as the pattern has already shown that they are digits.
    if (!ok || value > kMaxNoiseBytes / multiplier)
        return fail(SizeFault::TooLarge);
    if (fault)
        *fault = SizeFault::None;
    return value * multiplier;
}

bool SaveFacePicture(const UnitModel& model, const QString& path, QString* error)
{
    CardPictureLayers layers;
    layers.face = &model.cardFace().face();
    return SaveCardPicture(CardPicture(layers), path, error);
}

// The operator actions (insert, remove, open, close, jam) fill outcome and go on to the end, where
// its note and replies are passed on. The other branches write their own text and return early, so
// they never carry replies.
ConsoleResult UnitConsole::execute(const QString& line)
{
    // Lower case makes "INSERT" work, but it also changes the arguments. That is why face goes
    // back to the line itself: " Face My Card.PNG" has to yield "My Card.PNG".
    const QStringList words = line.simplified().toLower().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    ConsoleResult result;
    // A blank line is no mistake: the result has no text, no replies and no noise.
    if (words.isEmpty())
        return result;
    const QString& command = words.first();
    Outcome outcome;
    if (command == QLatin1String("insert")) {
        outcome = m_model.insertCard();
    } else if (command == QLatin1String("remove")) {
        outcome = m_model.removeCard();
    } else if (command == QLatin1String("open")) {
        outcome = m_model.openCover();
    } else if (command == QLatin1String("close")) {
        outcome = m_model.closeCover();
    } else if (command == QLatin1String("jam")) {
        outcome = m_model.jam();
    } else if (command == QLatin1String("status")) {
        result.text = StatusReport(m_model);
        return result;
    } else if (command == QLatin1String("face")) {
        // The file name as typed: the rest of the line, case and blanks kept.
        const QString path = line.trimmed().mid(command.size()).trimmed();
        QString error;
        if (path.isEmpty())
            result.text = QStringLiteral("Name the file: face FILE.png");
        else if (SaveFacePicture(m_model, path, &error))
            result.text = QStringLiteral("Printed face saved to %1.").arg(path);
        else
            result.text = QStringLiteral("Cannot save the face to %1: %2").arg(path, error);
        return result;
    } else if (command == QLatin1String("noise")) {
        SizeFault fault = SizeFault::None;
        result.noiseBytes = words.size() > 1 ? ParseByteSize(words.at(1), &fault) : kDefaultNoiseBytes;
        if (result.noiseBytes < 0) {
            // The -1 of a failed parse must not leave here as a byte count; 0 stands for no burst.
            result.noiseBytes = 0;
            result.text =
                fault == SizeFault::TooLarge
                    ? QStringLiteral("Too much noise: %1 (at most %2).").arg(words.at(1), MaxNoiseText())
                    : QStringLiteral("Not a size: %1").arg(words.at(1));
        } else {
            result.text = QStringLiteral("Sending %1 bytes of noise.").arg(result.noiseBytes);
        }
        return result;
    } else if (command == QLatin1String("help") || command == QLatin1String("?")) {
        result.text = ConsoleHelpText().trimmed();
        return result;
    } else if (command == QLatin1String("quit") || command == QLatin1String("exit")) {
        // Only sets the flag; ending the unit is left to the caller.
        result.quit = true;
        result.text = QStringLiteral("Bye.");
        return result;
    } else {
        result.text = QStringLiteral("Unknown console command \"%1\"; type help.").arg(command);
        return result;
    }
    result.text = outcome.note;
    // Insert can release the answer of the command that waited, open and jam the status that ends
    // it. Remove and close give no replies.
    result.replies = std::move(outcome.replies);
    return result;
}

} // namespace pelmora::sim
