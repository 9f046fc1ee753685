// The options of pelmora-unit, the answers it gives and the layout of its sensor status, for --help.
#include "unit_options.h"

#include "charset.h"
#include "unit_console.h"
#include "unit_data.h"

#include <QCommandLineParser>

namespace pelmora::sim {

namespace {

// Makes an option that takes a value: a non-empty valueName is what tells QCommandLineOption to
// expect one. The texts go through fromLatin1, so the literals must stay within Latin-1. Calls
// that leave out defaultValue give an option whose value() is an empty string until the user sets
// it; the defaults quoted in the descriptions are wording only, and have to be kept in step with
// the UnitOptions fields by hand.
QCommandLineOption valueOption(const char* name, const char* description, const char* valueName,
                               const QString& defaultValue = {})
{
    return QCommandLineOption(QStringList{QString::fromLatin1(name)}, QString::fromLatin1(description),
                              QString::fromLatin1(valueName), defaultValue);
}

// With no value name the parser accepts the option bare only: "--card=1" is a parse error, and
// code asks just isSet().
QCommandLineOption flag(const char* name, const char* description)
{
    return QCommandLineOption(QStringList{QString::fromLatin1(name)}, QString::fromLatin1(description));
}

// Leaves *value alone and returns true when the option is absent, so the default already stored
// there stands. On bad input it fills *error and again does not touch *value. There is no upper
// limit but that of int: 3000000000 does not convert and is refused like a word.
bool readInt(const QCommandLineParser& parser, const QString& name, int low, int* value, QString* error)
{
    if (!parser.isSet(name))
        return true;
    bool ok = false;
    // toInt gives 0 for text it cannot convert, which would pass a lower limit of 0; ok has to be
    // tested as well as v.
    const int v = parser.value(name).toInt(&ok);
    // The user's text is put in by the last arg(), so a "%1" typed in it is not taken for a
    // placeholder.
    if (!ok || v < low) {
        *error = QStringLiteral("--%1 takes a whole number of at least %2, not \"%3\".")
                     .arg(name)
                     .arg(low)
                     .arg(parser.value(name));
        return false;
    }
    *value = v;
    return true;
}

} // namespace

// The explanation of the answers that ParseUnitOptions appends to the parser's own help. It is
// fixed text: limits, status codes and the digits of the sensor status are repeated here from the
// code that acts on them, so a change to the unit's behaviour needs a change here too. Its lines
// are broken by hand.
QString AnswersHelpText()
{
    return QStringLiteral(
        "\nAnswers:\n"
        "  Status 20h when a request is carried out. 22h: no card for 25h-27h, 32h, 50h, 51h, 53h, or a "
        "card\n"
        "  wait cancelled by 54h, 55h or 5Fh (the cancel is answered first, the 22h --cancel-gap later).\n"
        "  32h: a blank track read. 34h: a track character outside its range; 51h: a track text longer\n"
        "  than its limit (69, 76, 37, 104), a print position off the card, a barcode too long, or a full\n"
        "  print buffer. 37h: a Corlis-style unit asked to write track 1 or 2. 4Ch: malformed 43h, 4Dh,\n"
        "  44h or 45h data. 41h: an unknown command, or data the command cannot take (a write mask other\n"
        "  than 1-7, a discharge method other than 0-2, a malformed 41h, 42h, 4Eh or 5Ah field, data\n"
        "  given to a command that takes none). 40h while the cover is open, 38h after a jam until 5Fh.\n"
        "  Bare reject 10h: 42h naming an image the unit lacks; 43h or 4Dh passing the 480 x 320 dot area;\n"
        "  discharge method 2 with --case-accessory; any command but 54h, 55h and 5Fh while another\n"
        "  waits for a card. A frame with a wrong block check gets the bare 15h. Standard output tells why\n"
        "  the unit refused a request's data.\n"
        "  Commands 21h-23h, 29h-2Bh, 31h, 46h-48h and 52h wait for a card (type insert) until a cancel,\n"
        "  a reset, the cover, a jam or --wait-limit ends the wait.\n"
        "\n"
        "59h sensor status: eight digits\n"
        "  1 card: 0 none, 1 front idle position, 2 inside, 3 rear idle position, 4 discharged, waiting\n"
        "    to be pulled out\n"
        "  2 cover open (1) or closed (0)        3 card jam (1) or none (0)\n"
        "  4 card wait: 0 none, 1 for insertion, 2 for removal\n"
        "  5 cleaning button enabled (1) or disabled (0)\n"
        "  6 print expansion buffer holds data   7 image register holds data\n"
        "  8 case accessory parts fitted\n"
        "  The sensor status is answered (with status 40h or 38h) also while the cover is open or a card\n"
        "  is jammed.\n");
}

// Reads comma-separated numbers and inclusive ranges, from 0 to kMaxInternalImageNumber: "0-9,100"
// gives eleven numbers. Empty parts are skipped, so "," succeeds with an empty set. One bad part
// fails the whole list.
bool ParseNumberList(const QString& text, std::set<int>* numbers)
{
    // Collected apart and moved over *numbers only at the end: a failure leaves the caller's set
    // as it was, and a success replaces it instead of adding to it.
    std::set<int> out;
    for (const QString& part : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        // The minus sign counts only as the range mark. "-5" splits into an empty text and "5",
        // and fails because the empty text is no number.
        const QStringList ends = part.trimmed().split(QLatin1Char('-'));
        bool okLow = false;
        bool okHigh = false;
        const int low = ends.first().toInt(&okLow);
        // A single number is a range of one. okHigh then stays false, which is why the test below
        // looks at it only when there are two ends.
        const int high = ends.size() == 2 ? ends.last().toInt(&okHigh) : low;
        // Refuses "1-2-3", "5-" and "7-3". The upper limit also bounds the loop below, so a huge
        // range cannot fill the set.
        if (ends.size() > 2 || !okLow || (ends.size() == 2 && !okHigh) || low < 0 || high < low ||
            high > kMaxInternalImageNumber)
            return false;
        // Overlapping ranges and repeated numbers merge in the set.
        for (int n = low; n <= high; ++n)
            out.insert(n);
    }
    *numbers = std::move(out);
    return true;
}

// Turns the command line into a ParsedOptions without printing or exiting; the caller acts on the
// action it finds there. The arguments include the program name first, as
// QCommandLineParser::parse expects. Help and version are settled before any value is checked, and
// after that the first bad value ends the work with an Error.
ParsedOptions ParseUnitOptions(const QStringList& arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("A simulated rewritable-card unit on a pseudo-terminal. The first line of standard\n"
                       "output is the device to open (\"pelmora --port DEVICE\", socat, any serial\n"
                       "program); then the unit answers requests on it like the unit on a serial line.\n"
                       "Traffic is logged on standard error.\n\n") +
        ConsoleHelpText());
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();

    // The names here are repeated as strings in the isSet() and value() calls below, and the two
    // must match: the parser knows an option only by the name registered. Names must also differ
    // from each other and from those of the help and version options, since addOption refuses a
    // duplicate.
    const QList<QCommandLineOption> options = {
        flag("card", "Start with a card inside the unit."),
        valueOption("auto-insert",
                    "Insert a card automatically MS milliseconds after a command starts "
                    "waiting for one (a discharged card is pulled out the same way).",
                    "MS"),
        flag("corlis", "A Corlis-style unit: writes track 3 only (31h/32h naming track 1 or 2 answer 37h)."),
        flag("case-accessory", "Case accessory parts fitted: discharge method 2 (to the back side) of 46h to "
                               "48h gets the bare reject 10h."),
        valueOption("rom-version", "The 58h answer text (default \"RWSIM Ver 1.00\").", "TEXT"),
        valueOption("codepage",
                    "Character set of the unit's text, as the console's --codepage: which bytes "
                    "start two-byte characters on the face, and how text is shown (default "
                    "Windows-1252).",
                    "NAME"),
        valueOption("images",
                    "Internal image numbers the unit holds, e.g. 0-9,100 (default 0-9); 42h "
                    "naming another gets the bare reject 10h.",
                    "LIST"),
        valueOption("transport-count", "Card transport count at start (95h).", "N"),
        valueOption("print-count", "Print count at start (96h).", "N"),
        valueOption("line-speed",
                    "Pace answers as a line at BAUD bit/s would (10 bits a byte); default: "
                    "answer at once.",
                    "BAUD"),
        valueOption("cancel-gap",
                    "Pause between the answer of a cancel (54h, 55h, 5Fh) and the 22h answer "
                    "of the command whose wait it cancelled (default 100).",
                    "MS"),
        valueOption("wait-limit",
                    "A command waiting for a card gives up with 22h after MS milliseconds; "
                    "0 waits for ever (default: the console's time-out of that command, 20 s "
                    "for reads and writes, 30 s for 46h to 48h, 60 s for 52h).",
                    "MS"),
        valueOption("link",
                    "Also make PATH a symbolic link to the device (removed at exit); only a symbolic link "
                    "to a pseudo-terminal is replaced there.",
                    "PATH"),
        valueOption("face-png",
                    "Keep the printed face in FILE as a PNG picture: written at start and again after "
                    "each print or erase (46h to 48h).",
                    "FILE"),
        flag("exit-on-eof",
             "End when standard input closes, or at Ctrl-D typed at its terminal (default: keep "
             "running, and a terminal is read on after Ctrl-D)."),
        flag("quiet", "Do not log traffic on standard error."),
        valueOption("replay",
                    "Play back the unit's side of a recorded session (pelmora-cli --record, the console's "
                    "Record Session...): each request equal to the recording's next is answered with the "
                    "recorded bytes, one that differs is told and not answered. Ends when the host closes "
                    "the line after the recording (or within a session), on quit or on SIGTERM, and exits "
                    "0 only when all of it was replayed. The options of the simulated unit and its faults "
                    "are not used.",
                    "FILE"),
        valueOption("replay-speed",
                    "With --replay: the recorded pauses times X (default 1; 0 answers at once, 2 takes "
                    "twice as long).",
                    "X"),
        valueOption("reject-every", "Fault: answer every Nth request with the bare reject 10h.", "N"),
        valueOption("resend",
                    "Fault: ask for a resend (15h) N times before answering each request; "
                    "\"forever\" never answers.",
                    "N|forever"),
        flag("garbage-first", "Fault: the first byte of each answer (ACK) is replaced by garbage "
                              "(see --garbage-byte)."),
        valueOption("garbage-byte", "The garbage byte of --garbage-first, two hex digits (default 07).",
                    "HEX"),
        flag("bad-bcc", "Fault: answers carry a wrong block check."),
        flag("wrong-code", "Fault: answers carry another command code than the request's."),
        valueOption("delay", "Fault: answer MS milliseconds late.", "MS"),
        flag("silent", "Fault: never answer (requests are still carried out)."),
        flag("byte-by-byte", "Fault: write answers one byte at a time (see --byte-gap)."),
        valueOption("byte-gap", "Pause between the bytes of --byte-by-byte (default 1).", "MS"),
        valueOption("noise", "Fault: send SIZE bytes of noise before every answer (e.g. 4096, 64K, 1MiB).",
                    "SIZE"),
    };
    for (const QCommandLineOption& o : options)
        parser.addOption(o);

    ParsedOptions parsed;
    // Returns a copy of parsed, with the options read so far still in it; after an Error only
    // action and text are meaningful.
    const auto fail = [&parsed](const QString& text) {
        parsed.action = ParsedOptions::Action::Error;
        parsed.text = text;
        return parsed;
    };
    // parse() reports a failure back, where process() would print and exit by itself. An unknown
    // option is an error even next to --help.
    if (!parser.parse(arguments))
        return fail(parser.errorText());
    // Tested before the values, so "--help --delay x" still shows the help.
    if (parser.isSet(help)) {
        parsed.action = ParsedOptions::Action::Help;
        parsed.text = parser.helpText() + AnswersHelpText();
        return parsed;
    }
    if (parser.isSet(version)) {
        parsed.action = ParsedOptions::Action::Version;
        return parsed;
    }
    // The program takes options only; a stray word, such as a value left behind by a mistyped
    // option, is refused by name.
    if (!parser.positionalArguments().isEmpty())
        return fail(QStringLiteral("Unexpected argument: %1").arg(parser.positionalArguments().first()));

    UnitOptions& o = parsed.options;
    QString error;
    o.unit.cardInside = parser.isSet(QStringLiteral("card"));
    o.unit.corlis = parser.isSet(QStringLiteral("corlis"));
    o.unit.caseAccessory = parser.isSet(QStringLiteral("case-accessory"));
    // Left out, the default text stays. Latin-1 gives one byte per character, so characters
    // outside it do not survive.
    if (parser.isSet(QStringLiteral("rom-version")))
        o.unit.romVersion = parser.value(QStringLiteral("rom-version")).toLatin1();
    // ParseNumberList runs only when the option is given, so the default set stays otherwise. What
    // is given replaces that set: "--images 100" leaves the unit without 0-9.
    if (parser.isSet(QStringLiteral("images")) &&
        !ParseNumberList(parser.value(QStringLiteral("images")), &o.unit.internalImages))
        return fail(QStringLiteral("--images takes numbers and ranges from 0 to %1, such as 0-9,100.")
                        .arg(kMaxInternalImageNumber));
    // readInt writes an int while the counters are quint64, so the counts pass through these two
    // and cannot start above the int limit.
    int transport = 0;
    int prints = 0;
    // The chain stops at the first failure, so error holds the message for that option.
    // --line-speed and --reject-every start at 1: zero is refused, and leaving the option out
    // keeps the default.
    if (!readInt(parser, QStringLiteral("auto-insert"), 0, &o.autoInsertMs, &error) ||
        !readInt(parser, QStringLiteral("transport-count"), 0, &transport, &error) ||
        !readInt(parser, QStringLiteral("print-count"), 0, &prints, &error) ||
        !readInt(parser, QStringLiteral("line-speed"), 1, &o.lineSpeed, &error) ||
        !readInt(parser, QStringLiteral("cancel-gap"), 0, &o.cancelGapMs, &error) ||
        !readInt(parser, QStringLiteral("wait-limit"), 0, &o.waitLimitMs, &error) ||
        !readInt(parser, QStringLiteral("reject-every"), 1, &o.faults.rejectEvery, &error) ||
        !readInt(parser, QStringLiteral("delay"), 0, &o.faults.delayMs, &error) ||
        !readInt(parser, QStringLiteral("byte-gap"), 0, &o.faults.byteGapMs, &error))
        return fail(error);
    // The lower limit of 0 keeps the casts from wrapping a negative number into a huge count.
    // Without the options both counters are set to 0.
    o.unit.transportCount = static_cast<quint64>(transport);
    o.unit.printCount = static_cast<quint64>(prints);
    if (parser.isSet(QStringLiteral("codepage"))) {
        o.codepage = parser.value(QStringLiteral("codepage"));
        // The character set is made only to check the name, and create() words the error; just the
        // name is kept.
        if (!Charset::create(o.codepage, &error))
            return fail(error);
    }
    // value() is empty for an option not given, so an empty link, facePng or replay stands for
    // "not asked for".
    o.link = parser.value(QStringLiteral("link"));
    o.facePng = parser.value(QStringLiteral("face-png"));
    o.exitOnEof = parser.isSet(QStringLiteral("exit-on-eof"));
    o.quiet = parser.isSet(QStringLiteral("quiet"));
    o.replay = parser.value(QStringLiteral("replay"));
    if (parser.isSet(QStringLiteral("replay-speed"))) {
        bool ok = false;
        o.replaySpeed = parser.value(QStringLiteral("replay-speed")).toDouble(&ok);
        // Written as !(x >= 0) because a NaN fails every comparison: x < 0 would let it through.
        // The upper limit also stops infinity.
        if (!ok || !(o.replaySpeed >= 0) || o.replaySpeed > 1000)
            return fail(QStringLiteral("--replay-speed takes a number from 0 to 1000, such as 0, 0.5 or 2."));
        // Relies on o.replay having been read above; a speed without a recording is an error, not
        // ignored.
        if (o.replay.isEmpty())
            return fail(QStringLiteral("--replay-speed goes with --replay FILE."));
    }

    if (parser.isSet(QStringLiteral("resend"))) {
        const QString value = parser.value(QStringLiteral("resend"));
        // "forever" is accepted in any letter case. Anything else goes to readInt, whose own
        // message is dropped for one that names both forms.
        if (value.compare(QLatin1String("forever"), Qt::CaseInsensitive) == 0)
            o.faults.resendForever = true;
        else if (!readInt(parser, QStringLiteral("resend"), 0, &o.faults.resendTimes, &error))
            return fail(QStringLiteral("--resend takes a count or \"forever\", not \"%1\".").arg(value));
    }
    o.faults.garbageFirst = parser.isSet(QStringLiteral("garbage-first"));
    if (parser.isSet(QStringLiteral("garbage-byte"))) {
        bool ok = false;
        // Read as hexadecimal whatever the number of digits: "7" gives the same byte as "07",
        // while "1FF" is 511 and is refused.
        const uint b = parser.value(QStringLiteral("garbage-byte")).toUInt(&ok, 16);
        if (!ok || b > 0xFF)
            return fail(QStringLiteral("--garbage-byte takes two hex digits, such as 07."));
        // Where char is signed, values from 80 hex up become negative but keep their bits; compare
        // them with other bytes as unsigned.
        o.faults.garbageByte = static_cast<char>(b);
    }
    o.faults.badBcc = parser.isSet(QStringLiteral("bad-bcc"));
    o.faults.wrongCode = parser.isSet(QStringLiteral("wrong-code"));
    o.faults.silent = parser.isSet(QStringLiteral("silent"));
    o.faults.byteByByte = parser.isSet(QStringLiteral("byte-by-byte"));
    if (parser.isSet(QStringLiteral("noise"))) {
        o.faults.noiseBytes = ParseByteSize(parser.value(QStringLiteral("noise")));
        // A negative size is how ParseByteSize signals failure, so it is checked before the
        // options are returned.
        if (o.faults.noiseBytes < 0)
            return fail(QStringLiteral("--noise takes a size such as 4096, 64K or 1MiB (at most %1).")
                            .arg(MaxNoiseText()));
    }
    // action has not been touched on this path: its initial value in ParsedOptions is what tells
    // the caller to go ahead.
    return parsed;
}

} // namespace pelmora::sim
