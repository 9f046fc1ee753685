// The console and the simulated unit hold each fact of the unit's data once: for one table of cases,
// what the console's checks and composers let through is exactly what the unit accepts, and what they
// refuse the unit refuses too.
#include "barcode_model.h"
#include "codec.h"
#include "command_data.h"
#include "commands.h"
#include "common.h"
#include "frm_5a.h"
#include "frm_external_font.h"
#include "frm_external_image.h"
#include "print_buffer_fixture.h"
#include "print_buffer_model.h"
#include "scripted_dialogs.h"
#include "unit_data.h"
#include "unit_model.h"
#include "unit_options.h"

#include <QLineEdit>
#include <QRegularExpression>
#include <QtTest>

using namespace pelmora;
using namespace pelmora::sim;
using namespace pelmora::test;

namespace {

// The unit's first answer to one request, on a fresh unit with a card inside.
Reply unitAnswer(std::uint8_t code, const QByteArray& data)
{
    // The card matters for the discharge rows: with no card inside, 47h would wait for one and
    // give no answer, which the fallback below would turn into a refusal. A new model per request
    // keeps an earlier row's buffers or card position out of this one.
    UnitSettings settings;
    settings.cardInside = true;
    UnitModel model(settings);
    const Outcome out = model.request(code, data);
    // An empty reply list means that the command is waiting, so front() would have nothing to
    // return. Such a wait is reported as a bare reject, and unitTakes() counts it as a refusal.
    return out.replies.empty() ? Reply::bareReject() : out.replies.front();
}

// Counts a request as taken just when the unit sends a framed answer with the normal status. The
// bare reject and an error status such as 34h or 51h both come out as false, so the rows compare
// acceptance and not the kind of refusal.
bool unitTakes(std::uint8_t code, const QByteArray& data)
{
    const Reply r = unitAnswer(code, data);
    return !r.reject && r.status == status::kNormal;
}

// Track text: the characters InputTrackData lets through.
bool consoleTrack(std::uint8_t code, const QByteArray& text)
{
    // fromLatin1 turns each byte into one character of the same value, so control bytes such as
    // 01h reach the check unchanged. The table entry is dereferenced without a test, so the code
    // has to be one that FindTrackData() knows.
    return TrackTextAllowed(QString::fromLatin1(text), TrackCharRange(*FindTrackData(code)));
}

// Track length: what the command's hint names as the most the unit keeps.
bool consoleTrackLength(std::uint8_t code, const QByteArray& text)
{
    // The limit is read out of the hint text itself. For 3Bh the number found has to be 76,
    // because the unit keeps 76 characters and refuses 77. A hint that no longer matches the
    // pattern gives false, and the row for the longest accepted text then fails.
    static const QRegularExpression max(QStringLiteral("Max (\\d+) Bytes"));
    const auto m = max.match(QLatin1String(FindCommand(code)->panel1));
    return m.hasMatch() && text.size() <= m.captured(1).toInt();
}

// The print position of 41h and 42h as the print data composer checks it when the focus leaves a box.
bool consolePosition(int direction, const QString& x, const QString& y)
{
    // The direction goes in through the fixture before the texts are set, because the limits
    // depend on it: X 400 is fine for direction 3 but off the card for direction 2. One box out of
    // range is enough to refuse the position.
    test::PrintBufferFixture f(direction);
    f.model.xText = x;
    f.model.yText = y;
    RangeCheck check;
    return !f.model.outsideRange(NumberBoxId::XCoordinate, &check) &&
           !f.model.outsideRange(NumberBoxId::YCoordinate, &check);
}

// The sequence button's accepted set, for a value of the button's coordinate.
bool consoleSequenceCoordinate(const char* caption, int direction, int n)
{
    // The caption is the key into the button table, and the button's own predicate decides. A
    // caption that is not in the table ends in false, so a renamed button shows up as a failed row
    // that expected acceptance.
    for (const SequenceButtonInfo& b : SequenceButtons())
        if (QLatin1String(b.caption) == QLatin1String(caption))
            return b.accepts(n, ArrangementVertical(direction));
    return false;
}

// Every code the LED and buzzer composer can produce in one group.
QSet<QString> consoleLedCodes(const QString& group)
{
    // Collects the codes by trying the choices instead of listing them a second time. The loop
    // runs from -1 to 8 and relies on the select call to return false for an index that is no
    // choice. Each turn starts from a new selection, so a code left by the previous index cannot
    // be collected again.
    QSet<QString> codes;
    for (int i = -1; i <= 8; ++i) {
        LedBuzzerSelection s;
        if (group == QLatin1String("buzzer") && s.selectBuzzer(i))
            codes.insert(s.buzzerCode());
        if (group == QLatin1String("colour") && s.selectLedColor(i))
            codes.insert(s.ledColorCode());
        if (group == QLatin1String("led") && s.selectLed(i))
            codes.insert(s.ledCode());
    }
    return codes;
}

// The barcode composer's key presses for a content: the key of each character (for Code 128 the symbol
// value of each hex pair), or nothing when a character has no shown key.
std::optional<std::vector<int>> keysFor(int type, const QByteArray& content)
{
    // For Code 128 the key index is the symbol value: "2111" becomes keys 33 and 17. 66h is 102
    // and 67h is 103, the two sides of the limit that the table tests. A last digit without a
    // partner adds no key, and the comparison of the content in consoleBarcode() then decides.
    std::vector<int> keys;
    if (kBarcodeTypes.at(static_cast<std::size_t>(type)).family == BarcodeFamily::Code128) {
        for (int i = 0; i + 1 < content.size(); i += 2) {
            const int value = content.mid(i, 2).toInt(nullptr, 16);
            if (value >= kKeyCount)
                return std::nullopt;
            keys.push_back(value);
        }
        return keys;
    }
    // For the other types the map from character to key is found by pressing. The probe tells
    // which keys are shown for the type, and it has to be loaded before the type is clicked.
    Common common;
    BarcodeModel probe(common);
    probe.Form_Load();
    probe.OptBarcodeType_Click(type);
    QMap<char, int> keyOf;
    for (int k = 0; k < kKeyCount; ++k) {
        if (!probe.key(k).visible)
            continue;
        // A new model for each key makes character 0 of its data the one this key typed. With a
        // shared model, at(0) would keep returning the first key's character. If two keys type the
        // same character, the later one replaces the earlier in the map.
        BarcodeModel one(common);
        one.Form_Load();
        one.OptBarcodeType_Click(type);
        one.CmdKey_Click(k);
        keyOf.insert(one.barcodeData().at(0).toLatin1(), k);
    }
    // A character that no shown key types cannot be entered at all, so the whole content is
    // refused here. This is how a colon in Code 39 or a percent sign in CODABAR counts as refused
    // by the console.
    for (const char c : content) {
        if (!keyOf.contains(c))
            return std::nullopt;
        keys.push_back(keyOf.value(c));
    }
    return keys;
}

// What ">>" of the barcode composer leaves for this type, code set or start and stop, and content; null
// when the composer cannot compose it.
std::optional<QString> consoleBarcode(int type, const QString& option, const QByteArray& content)
{
    // Replays an operator's session: load the form, choose the type, choose the code set or the
    // start and stop, press the keys, then ">>". The steps keep this order because the choices
    // made after the type belong to that type.
    const auto keys = keysFor(type, content);
    if (!keys)
        return std::nullopt;
    Common common;
    BarcodeModel model(common);
    model.Form_Load();
    model.OptBarcodeType_Click(type);
    const BarcodeFamily family = kBarcodeTypes.at(static_cast<std::size_t>(type)).family;
    if (family == BarcodeFamily::Code128) {
        // The option letter is matched against the captions, so "A" looks for "Set A". "D" matches
        // none, the index stays at -1 and the barcode counts as one that the composer cannot
        // offer.
        int set = -1;
        for (int s = 0; s < kCodeSetCount; ++s)
            if (CodeSetCaption(s) == QStringLiteral("Set ") + option)
                set = s;
        if (set < 0)
            return std::nullopt;
        model.OptCodeSet_Click(set);
    }
    if (family == BarcodeFamily::Codabar) {
        // The start and stop characters are put straight into the model's fields, so this check
        // has to apply the offered list first. The option must be two characters, start and then
        // stop: "AD" passes, "AE" fails on the E, and "ad" fails because QChar comparison is case
        // sensitive.
        const auto offered = [](QChar c) {
            const auto& list = CodabarStartStop();
            return std::find(list.begin(), list.end(), c) != list.end();
        };
        if (option.size() != 2 || !offered(option.at(0)) || !offered(option.at(1)))
            return std::nullopt;
        model.startCharacter = option.at(0);
        model.stopCharacter = option.at(1);
    }
    for (const int k : *keys)
        model.CmdKey_Click(k);
    // Compares what the key pad kept with what was asked for. Eleven digits of Code 39 leave fewer
    // than eleven in the pad, so the texts differ and the content counts as refused. Without this,
    // the shortened barcode would be taken as a success.
    if (model.barcodeData() != QString::fromLatin1(content))
        return std::nullopt; // the key pad filled up first
    model.CmdNext_Click();
    return common.ComposedData;
}

// Builds the 4Eh data by hand: type 6 with "AD" and "123" gives "0,47,6,AD,123", type 2 with "1"
// gives "0,47,2,1". The type's option field is left out altogether when empty, not sent as an
// empty field. 0 and 47 must equal the heights that the composer starts with, since its output is
// compared with this text.
QByteArray barcodeHeader(int type, const QString& option, const QByteArray& content)
{
    QByteArray text = "0,47," + QByteArray::number(type) + ',';
    if (!option.isEmpty())
        text += option.toLatin1() + ',';
    return text + content;
}

// What ">>" of the font editor leaves, the drawing all set.
QString consoleFont(bool doubleByte, bool dot24)
{
    // The mode is stored in Common before the window is built and activated, because the window
    // takes its matrix from there. The 24 dot size is what the window starts with, so just the 16
    // dot size needs a click, and it comes before the drawing is filled.
    Common common;
    common.DoubleByteFont = doubleByte;
    ScriptedDialogs dialogs;
    FrmExternalFont window(common, dialogs);
    window.Form_Activate();
    if (!dot24)
        window.Opt16dot_Click();
    window.CmdAll_Click(0);
    window.CmdNext_Click();
    return common.ComposedData;
}

// What ">>" of the image editor leaves after "Set" at these coordinates; null when "Set" refuses them.
std::optional<QString> consoleImage(bool block, const QString& x, const QString& y)
{
    // As with the font editor, the mode has to be in Common before the window exists. No dot is
    // drawn between "Set" and ">>", so what comes back depends on the position and the mode alone.
    Common common;
    common.ImageBlockMode = block;
    ScriptedDialogs dialogs;
    FrmExternalImage window(common, dialogs);
    window.Form_Activate();
    // The boxes are found by object name and used without a null test, so renaming them in the
    // form breaks this helper. Whether "Set" accepted the two texts is read from isDrawing()
    // afterwards.
    window.findChild<QLineEdit*>(QStringLiteral("TxtXCoordinate"))->setText(x);
    window.findChild<QLineEdit*>(QStringLiteral("TxtYCoordinate"))->setText(y);
    window.CmdSet_Click();
    if (!window.isDrawing())
        return std::nullopt;
    window.CmdNext_Click();
    return common.ComposedData;
}

QByteArray repeated(char c, int times)
{
    return QByteArray(times, c);
}

} // namespace

// Each row gives one verdict that both sides must reach. The helpers above ask the console's own
// models and windows, and the unit is asked by a real request, so changing a limit on one side
// alone makes a row fail.
class TestSimSharedFacts : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void consoleAndUnitAgree_data()
    {
        // The meaning of param depends on the fact: a command code in hex, an arrangement
        // direction, an LED group, or two parts joined by "|". The column names and types have to
        // match the QFETCH lines of consoleAndUnitAgree().
        QTest::addColumn<QString>("fact");
        QTest::addColumn<QString>("param");
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<bool>("accepted");

        const auto row = [](const char* name, const char* fact, const QString& param, const QByteArray& value,
                            bool accepted) {
            QTest::newRow(name) << QString::fromLatin1(fact) << param << value << accepted;
        };

        // Track characters, per data set command.
        row("35h lower case and 01h", "track", "35", "abc\x01", true);
        row("35h 04h", "track", "35", "\x04", true);
        row("35h 7Eh", "track", "35", "~", true);
        // 02h and 03h are the bytes that open and close a frame on the line, so they cannot be
        // track text, although their neighbours 01h and 04h are accepted.
        row("35h STX", "track", "35", "A\x02", false);
        row("35h ETX", "track", "35", "A\x03", false);
        // The byte is built with an explicit size because a literal "\0" would convert to an empty
        // array, and an empty text would test nothing.
        row("35h 00h", "track", "35", QByteArray(1, '\0'), false);
        row("38h DEL", "track", "38", "\x7F", false);
        // The rows sit on both sides of each limit: 20h and 5Eh (the caret) are in for 3Bh while
        // 1Fh and 5Fh (the underscore) are out. For 3Ch the last accepted character is 3Eh, so 3Fh
        // is refused.
        row("3Bh blank to caret", "track", "3B", " HELLO ^", true);
        row("3Bh underscore", "track", "3B", "_", false);
        row("3Bh lower case", "track", "3B", "a", false);
        row("3Bh 1Fh", "track", "3B", "\x1F", false);
        row("3Ch colon", "track", "3C", "12:34", true);
        row("3Ch 3Eh", "track", "3C", ">", true);
        row("3Ch 3Fh", "track", "3C", "?", false);
        row("3Ch slash", "track", "3C", "/", false);
        row("3Ch letter", "track", "3C", "12A", false);
        row("3Dh digits", "track", "3D", "0123456789", true);
        row("3Dh blank", "track", "3D", " ", false);

        // Track lengths: the length each command's hint names is the unit's limit.
        for (const TrackDataSpec& t : TrackDataTable()) {
            // The filler must itself be a permitted character, or the row would be refused for its
            // content and not its length. A table that starts at 30h takes digits but not "A", so
            // "1" is used there.
            const char filler = t.low == 0x30 ? '1' : 'A';
            const QString code = HexByte(t.code);
            QTest::addRow("%sh %d characters", qPrintable(code), t.maxLength)
                << QStringLiteral("track length") << code << repeated(filler, t.maxLength) << true;
            QTest::addRow("%sh %d characters", qPrintable(code), t.maxLength + 1)
                << QStringLiteral("track length") << code << repeated(filler, t.maxLength + 1) << false;
        }

        // Print positions of 41h by card arrangement direction: "X,Y".
        row("vertical corner", "position", "2", "319,479", true);
        row("vertical origin", "position", "0", "0,0", true);
        // Directions 0 and 2 are vertical with X 0-319 and Y 0-479; directions 1 and 3 are
        // horizontal and swap the two. X 400 is a useful value because it is valid for one
        // orientation and not for the other.
        row("vertical X 320", "position", "2", "320,0", false);
        row("vertical Y 480", "position", "0", "0,480", false);
        row("horizontal corner", "position", "1", "479,319", true);
        row("horizontal X 480", "position", "3", "480,0", false);
        row("horizontal Y 320", "position", "1", "0,320", false);
        row("horizontal X 400", "position", "3", "400,0", true);
        // 99999 is more than the 65535 that 16 bits can hold. Both sides have to refuse it as out
        // of range and not work with a wrapped value.
        row("far beyond 16 bits", "position", "1", "99999,0", false);

        // The coordinate sequences of the print text follow the same ranges.
        row("ESC X/x vertical 319", "ESC X/x", "0", "319", true);
        row("ESC X/x vertical 320", "ESC X/x", "2", "320", false);
        row("ESC X/x horizontal 479", "ESC X/x", "1", "479", true);
        row("ESC X/x horizontal 480", "ESC X/x", "3", "480", false);
        row("ESC Y/y vertical 479", "ESC Y/y", "0", "479", true);
        row("ESC Y/y vertical 480", "ESC Y/y", "2", "480", false);
        row("ESC Y/y horizontal 319", "ESC Y/y", "1", "319", true);
        row("ESC Y/y horizontal 320", "ESC Y/y", "3", "320", false);

        // Discharge methods of 46h to 48h.
        row("discharge method 0", "discharge", "46", "0", true);
        row("discharge method 2", "discharge", "47", "2", true);
        row("discharge method 3", "discharge", "48", "3", false);
        row("discharge method -1", "discharge", "46", "-1", false);

        // Internal image numbers.
        row("image 0", "image number", "", "0", true);
        row("image 1999", "image number", "", "1999", true);
        row("image 2000", "image number", "", "2000", false);

        // LED and buzzer: every byte value in each of the three places.
        const QByteArray operations("\x20\x30\x31\x32\x33\x34");
        // The colour place has no blank among its accepted bytes, while the buzzer and LED places
        // do accept 20h. That is why the colour needs a list of its own.
        const QByteArray colours("\x31\x32\x33");
        for (const char* group : {"buzzer", "colour", "led"}) {
            const QByteArray& taken = qstrcmp(group, "colour") == 0 ? colours : operations;
            // Gives 3 x 256 = 768 rows, so a code added on one side alone is noticed whatever its
            // value. The expected verdict is simply whether the byte is in the group's list.
            for (int b = 0; b < 256; ++b)
                QTest::addRow("%s %02Xh", group, b) << QStringLiteral("led") << QString::fromLatin1(group)
                                                    << QByteArray(1, char(b)) << taken.contains(char(b));
        }

        // Barcodes: "type|option" and the content.
        row("Code 128 00h", "barcode", "0|A", "00", true);
        row("Code 128 66h", "barcode", "1|B", "66", true);
        row("Code 128 67h", "barcode", "0|A", "67", false);
        // Eleven symbols are 22 hex digits. The limit counts symbols for Code 128, but characters
        // for the other three families.
        row("Code 128 11 symbols", "barcode", "0|C", QByteArray("01").repeated(11), true);
        row("Code 128 12 symbols", "barcode", "0|C", QByteArray("01").repeated(12), false);
        row("Code 128 set D", "barcode", "0|D", "01", false);
        row("Code 39 symbols", "barcode", "2|", "1 $-./+%", true);
        row("Code 39 colon", "barcode", "3|", ":", false);
        row("Code 39 letter", "barcode", "2|", "A", false);
        row("Code 39 10 characters", "barcode", "2|", repeated('7', 10), true);
        row("Code 39 11 characters", "barcode", "3|", repeated('7', 11), false);
        row("ITF 20 digits", "barcode", "4|", repeated('5', 20), true);
        row("ITF 21 digits", "barcode", "5|", repeated('5', 21), false);
        row("ITF minus", "barcode", "4|", "1-2", false);
        row("CODABAR symbols", "barcode", "6|AD", "0-.:$/+", true);
        row("CODABAR percent", "barcode", "7|AD", "%", false);
        row("CODABAR blank", "barcode", "6|AD", "1 2", false);
        row("CODABAR 13 characters", "barcode", "7|BC", repeated('1', 13), true);
        row("CODABAR 14 characters", "barcode", "6|BC", repeated('1', 14), false);
        row("CODABAR start E", "barcode", "6|AE", "1", false);
        row("CODABAR lower case start", "barcode", "6|ad", "1", false);

        // External characters: what the font editor composes, and one byte more or less.
        for (const FontSize& size : kFontSizes) {
            // The composed row carries an empty value, and "-1" and "+1" ask the test to shorten
            // or lengthen the data by one byte. The first two characters of param are the command
            // code and the last two the dot size, as in "44|24".
            const QString param =
                QStringLiteral("%1|%2").arg(size.doubleByte ? 44 : 45).arg(size.dot24 ? 24 : 16);
            QTest::addRow("%s composed", qPrintable(param))
                << QStringLiteral("font") << param << QByteArray() << true;
            QTest::addRow("%s one byte short", qPrintable(param))
                << QStringLiteral("font") << param << QByteArray("-1") << false;
            QTest::addRow("%s one byte over", qPrintable(param))
                << QStringLiteral("font") << param << QByteArray("+1") << false;
        }

        // External images: where "Set" lets the operator draw, the unit takes the image.
        row("line 0,0", "image", "43", "0,0", true);
        row("line last column and band", "image", "43", "479,39", true);
        // The area is 320 dots high, which is 40 bands of 8 dots. From band 36 there is room for
        // 40 - 36 = 4 bands, so the editor has to compose at most 4 bytes where a full line has 5.
        row("line band 36 cut short", "image", "43", "0,36", true);
        row("line X 480", "image", "43", "480,0", false);
        row("line band 40", "image", "43", "0,40", false);
        // 440 + 40 columns = 480 and 35 + 5 bands = 40, so the full block just fits. At 470,38
        // there is room for 10 columns and 2 bands, and the editor must cut the block to that.
        row("block whole", "image", "4D", "440,35", true);
        row("block cut at the corner", "image", "4D", "470,38", true);
        row("block last dot", "image", "4D", "479,39", true);
        row("block X 480", "image", "4D", "480,0", false);
        row("block band 40", "image", "4D", "0,40", false);
    }
    void consoleAndUnitAgree()
    {
        QFETCH(QString, fact);
        QFETCH(QString, param);
        QFETCH(QByteArray, value);
        QFETCH(bool, accepted);
        // The first two characters are read as hex for every fact, although not each param begins
        // with a code. For "buzzer" the conversion fails and gives 0, which does no harm because
        // that branch uses its own command code.
        const auto code = static_cast<std::uint8_t>(param.left(2).toUInt(nullptr, 16));

        bool console = false;
        bool unit = false;
        if (fact == QLatin1String("track")) {
            console = consoleTrack(code, value);
            unit = unitTakes(code, value);
        } else if (fact == QLatin1String("track length")) {
            console = consoleTrackLength(code, value);
            unit = unitTakes(code, value);
        } else if (fact == QLatin1String("position")) {
            const QList<QByteArray> xy = value.split(',');
            console =
                consolePosition(param.toInt(), QString::fromLatin1(xy.at(0)), QString::fromLatin1(xy.at(1)));
            // The unit has no request that checks a position alone, so a 41h with a short harmless
            // text is sent: "319,479" in direction 2 becomes "2,319,479,Text". With the other
            // fields valid, the position decides the answer.
            unit = unitTakes(0x41, param.toLatin1() + ',' + value + ",Text");
        } else if (fact == QLatin1String("ESC X/x") || fact == QLatin1String("ESC Y/y")) {
            console = consoleSequenceCoordinate(fact == QLatin1String("ESC X/x") ? "ESC X/x" : "ESC Y/y",
                                                param.toInt(), value.toInt());
            // The coordinate not under test is set to 0, which is inside both ranges. ESC X/x with
            // 479 in direction 1 is thus sent as "1,479,0,Text".
            const QByteArray xy = fact == QLatin1String("ESC X/x") ? value + ",0" : "0," + value;
            unit = unitTakes(0x41, param.toLatin1() + ',' + xy + ",Text");
        } else if (fact == QLatin1String("discharge")) {
            const int method = value.toInt();
            console = DischargeMethodAccepts(method);
            unit = unitTakes(code, QByteArray::number(method));
        } else if (fact == QLatin1String("image number")) {
            console = InRange(RangeCheckFor(NumberBoxId::ImageNo, true), QString::fromLatin1(value));
            // The unit's side is its parser for image lists and not a 42h request. 42h also
            // refuses a valid number whose image the unit does not hold, which would hide the
            // range being compared.
            std::set<int> numbers;
            unit = ParseNumberList(QString::fromLatin1(value), &numbers);
        } else if (fact == QLatin1String("led")) {
            console = consoleLedCodes(param).contains(HexByte(static_cast<std::uint8_t>(value.at(0))));
            // Blank, "1" and blank are accepted together, so replacing one place leaves that byte
            // to decide. The buzzer byte 34h gives "41 ", and the LED byte 34h gives " 14".
            QByteArray data(" 1 ");
            data[param == QLatin1String("buzzer")   ? 0
                 : param == QLatin1String("colour") ? 1
                                                    : 2] = value.at(0);
            unit = unitTakes(0x5A, data);
        } else if (fact == QLatin1String("barcode")) {
            const int type = param.section(QLatin1Char('|'), 0, 0).toInt();
            const QString option = param.section(QLatin1Char('|'), 1);
            const QByteArray header = barcodeHeader(type, option, value);
            const auto composed = consoleBarcode(type, option, value);
            console = composed.has_value();
            // A mismatch here ends the row at once, before the unit is asked. It proves that the
            // unit is given the very text that the console would send.
            if (composed)
                QCOMPARE(composed->toLatin1(), header);
            unit = unitTakes(0x4E, header);
        } else if (fact == QLatin1String("font")) {
            const bool doubleByte = param.startsWith(QLatin1String("44"));
            const bool dot24 = param.endsWith(QLatin1String("24"));
            QByteArray data = consoleFont(doubleByte, dot24).toLatin1();
            // The editor composes one size for a given choice, so the altered data counts as not
            // coming from the console. One byte is two hex digits, hence chop(2) for "-1" and "FF"
            // for "+1".
            console = value.isEmpty();
            if (value == "-1")
                data.chop(2);
            if (value == "+1")
                data += "FF";
            unit = unitTakes(doubleByte ? 0x44 : 0x45, data);
        } else if (fact == QLatin1String("image")) {
            const QList<QByteArray> xy = value.split(',');
            const bool block = param == QLatin1String("4D");
            const auto composed =
                consoleImage(block, QString::fromLatin1(xy.at(0)), QString::fromLatin1(xy.at(1)));
            console = composed.has_value();
            // A refused position leaves no composed data, so the smallest well-formed request is
            // built instead: "480,0,FF" for 43h and "480,0,1,FF" for 4Dh, where the 1 is the
            // length. The unit then has nothing but the position to refuse.
            const QByteArray data = composed ? composed->toLatin1() : value + (block ? ",1,FF" : ",FF");
            unit = unitTakes(code, data);
        } else {
            QFAIL("unknown fact");
        }
        // The two verdicts are compared with the table separately, so the failing line tells which
        // side has moved away from it.
        QCOMPARE(console, accepted);
        QCOMPARE(unit, accepted);
    }

    // The input boxes of the coordinate sequences name the range their check takes.
    void sequencePromptsNameTheirRange()
    {
        // Just the two coordinate buttons have a range to name, so the others are skipped. For X
        // the vertical prompt must contain '000 - 319' and the horizontal one '000 - 479'; for Y
        // it is the other way round.
        for (const SequenceButtonInfo& b : SequenceButtons()) {
            const bool isX = qstrcmp(b.caption, "ESC X/x") == 0;
            if (!isX && qstrcmp(b.caption, "ESC Y/y") != 0)
                continue;
            for (const bool vertical : {true, false}) {
                const CoordinateRange range = PrintCoordinateRange(vertical);
                const QString prompt = QLatin1String(vertical ? b.prompt : b.promptHorizontal);
                QVERIFY2(prompt.contains(QStringLiteral("'000 - %1'").arg(isX ? range.maxX : range.maxY)),
                         qPrintable(prompt));
            }
        }
    }
};

// The font and image editors are real windows with input boxes, so this test needs the full
// application object and not the GUI-less main.
QTEST_MAIN(TestSimSharedFacts)
#include "test_sim_shared_facts.moc"
