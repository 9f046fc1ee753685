/*
 * Turns the operator's choices and texts into the string left in Common::ComposedData, in one of
 * two modes fixed at construction. Activation sets the starting state, the window then keeps the
 * public texts current, and either a sequence button or ">>>" composes before the unload finishes
 * the job. In 41h mode the body is made first and the control header goes in front only at unload,
 * so a sequence button's result is incomplete until then. In 42h mode ">>>" writes the whole
 * result and the unload adds nothing. The arrangement is held in Common, so header, range checks
 * and prompts all read the same value.
 */
#include "print_buffer_model.h"

#include "common.h"
#include "dialogs.h"
#include "number.h"

namespace pelmora {

namespace {

const QString kEsc = QString(QChar(0x1B));
const QString kCrLf = QStringLiteral("\r\n");

// The ways a sequence parameter is written in the body.
QString hexDigit(int n)
{
    // One character for the 0 to 15 that the callers accept: 9 gives "9", 10 gives "A", 15 gives
    // "F". From 16 on it would take two.
    return QString::number(n, 16).toUpper();
}
QString dec(int n)
{
    return QString::number(n);
}
QString dec2(int n)
{
    // Pads with zeros to at least two digits, so 5 gives "05"; a longer number is not cut.
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}
QString dec3(int n)
{
    // Pads to at least three digits: 47 gives "047".
    return QStringLiteral("%1").arg(n, 3, 10, QLatin1Char('0'));
}

QString seq(const char* letter)
{
    return kEsc + QLatin1String(letter);
}

bool upTo(int n, int max)
{
    // Both ends count: with a max of 15, 0 and 15 pass while -1 and 16 fail.
    return n >= 0 && n <= max;
}

// The position of an entry is the index CmdSequence_Click takes, so reordering the table changes
// which button does what. The accepts test must agree with the range named in the prompt, and the
// body may rely on it, as hexDigit does. The G, I, g, i, X and Y bodies ignore the print text; the
// others repeat it around or after the sequence so its effect can be seen. For ESC S with 7 the
// body is the text, ESC "S07", then the text again.
const std::array<SequenceButtonInfo, kSequenceButtonCount> kButtons = {{
    // Left column.
    {"ESC E/e", "Specifies font size", nullptr,
     "Normal Size: Input '11'\nHorizontal double size: Input '12'\nVertical double size: Input "
     "'21'\nVertical/Horizontal double Size: Input '22'",
     nullptr, "ESC E/e : ", "11", false, [](int n, bool) { return n == 11 || n == 12 || n == 21 || n == 22; },
     [](const QString& t, int n) { return t + kCrLf.repeated(4) + seq("E") + dec(n) + t; }},
    {"ESC G", "Expands a specified 24 dot 2-byte external character font in print buffer", nullptr,
     "Input '0 - 15' for specifying 24 dot 2-byte external character", nullptr, "ESC G : ", "0", false,
     [](int n, bool) { return upTo(n, 15); }, [](const QString&, int n) { return seq("G") + hexDigit(n); }},
    {"ESC I", "Expands a specified 16 dot 2-byte external character font in print buffer", nullptr,
     "Input '0 - 15' for specifying 16 dot 2-byte external character", nullptr, "ESC I : ", "0", true,
     [](int n, bool) { return upTo(n, 15); }, [](const QString&, int n) { return seq("I") + hexDigit(n); }},
    {"ESC g", "Expands a specified 24 dot 1-byte external character font in print buffer", nullptr,
     "Input '0 - 15' for specifying 24 dot 1-byte external character", nullptr, "ESC g : ", "0", false,
     [](int n, bool) { return upTo(n, 15); }, [](const QString&, int n) { return seq("g") + hexDigit(n); }},
    {"ESC i", "Expands a specified 16 dot 1-byte external character font in print buffer", nullptr,
     "Input '0 - 15' for specifying 16 dot 1-byte external character", nullptr, "ESC i : ", "0", true,
     [](int n, bool) { return upTo(n, 15); }, [](const QString&, int n) { return seq("i") + hexDigit(n); }},
    {"ESC S", "Moves the next print character to the right an N character amount ",
     "by calculating the position to expand the expansion buffer memory in one byte",
     "Input '0 - 29' for specifying the dots space", nullptr, "ESC S : ", "0", false,
     [](int n, bool) { return upTo(n, 29); },
     [](const QString& t, int n) { return t + seq("S") + dec2(n) + t; }},
    // Middle column.
    {"ESC s", "Moves the next print character to the right an N character amount ",
     "by calculating the position to expand the expansion buffer memory in one byte",
     "Input '0 - 59' for specifying the dots space", nullptr, "ESC s : ", "0", false,
     [](int n, bool) { return upTo(n, 59); },
     [](const QString& t, int n) { return t + seq("s") + dec2(n) + t; }},
    {"ESC L/I", "Moves the next print character to below the N line (including line space)",
     "by calculating the position to expand the expansion buffer memory",
     "Input '0 - 19' for specifying the dots space", nullptr, "ESC L/l : ", "1", false,
     [](int n, bool) { return upTo(n, 19); },
     [](const QString& t, int n) { return t + seq("L") + dec2(n) + t; }},
    {"ESC M/m", "Sets the dot space between lines", nullptr,
     "Input '0 - 15' for specifying the dots space between lines", nullptr, "ESC M/m : ", "0", false,
     [](int n, bool) { return upTo(n, 15); },
     [](const QString& t, int n) { return seq("M") + hexDigit(n) + dec(n) + (kCrLf + t).repeated(4); }},
    {"ESC X/x", "Sets the Y coordinate to expand character", nullptr,
     "Input '000 - 319' for setting the Y coordinate", "Input '000 - 479' for setting the Y coordinate",
     "ESC X/x : ", "100", false,
     [](int n, bool vertical) { return upTo(n, PrintCoordinateRange(vertical).maxX); },
     [](const QString&, int n) { return seq("X") + dec3(n) + dec(n); }},
    {"ESC Y/y", "Sets the Y coordinate to expand character", nullptr,
     "Input '000 - 479' for setting the Y coordinate", "Input '000 - 319' for setting the Y coordinate",
     "ESC Y/y : ", "100", false,
     [](int n, bool vertical) { return upTo(n, PrintCoordinateRange(vertical).maxY); },
     [](const QString&, int n) { return seq("Y") + dec3(n) + dec(n); }},
    {"ESC D", "Sets the dot space for gaps in two-byte character",
     "Dots spaces are applied to the right side of character",
     "Input '0 - 15' for setting the dot spaces for gaps in two-byte character", nullptr, "ESC D : ", "0",
     false, [](int n, bool) { return upTo(n, 15); },
     [](const QString& t, int n) {
         // The number is first written out in decimal and then sent as one hex digit: 12 gives the
         // text, five spaces, "12", a line break, ESC "DC" and the text twice.
         return t + QStringLiteral("     ") + dec(n) + kCrLf + seq("D") + hexDigit(n) + t + t;
     }},
    // Right column.
    {"ESC d", "Sets the dot space for gaps in one-byte character",
     "Dots spaces are applied to the right side of character", "Input '0 - 15' for specifying the dots space",
     nullptr, "ESC d : ", "", false, [](int n, bool) { return upTo(n, 15); },
     [](const QString& t, int n) { return t + kCrLf + seq("d") + hexDigit(n) + t; }},
    {"ESC W/w", "Sets the width size of characters to expand", nullptr,
     "Input '1' for specifying normal width fonts or '2' for double width fonts", nullptr, "ESC W/w : ", "",
     false, [](int n, bool) { return n == 1 || n == 2; },
     [](const QString& t, int n) { return t + kCrLf.repeated(2) + seq("W") + dec(n) + t; }},
    {"ESC V/v", "Sets the vertical size of characters to expand", nullptr,
     "Input '1' for specifying normal height fonts or '2' for double height fonts", nullptr, "ESC V/v : ", "",
     false, [](int n, bool) { return n == 1 || n == 2; },
     [](const QString& t, int n) { return t + kCrLf.repeated(2) + seq("V") + dec(n) + t; }},
    {"ESC B/b", "Specifies the line width of ANK characters", nullptr,
     "Input '0' for specifying normal narrow gothic fonts or '1' for enhanced gothic fonts or '2' for "
     "double-enhanced gothic fonts",
     nullptr, "ESC B/b : ", "", false, [](int n, bool) { return upTo(n, 2); },
     [](const QString& t, int n) { return t + kCrLf.repeated(2) + seq("B") + dec(n) + t; }},
    {"ESC J/j", "Sets double/single byte fonts as ANK character", "Valid only in Japanese model",
     "Input '1' for specifying single-byte gothic fonts or '0' for two-byte gothic fonts", nullptr,
     "ESC J/j : ", "", false, [](int n, bool) { return upTo(n, 1); },
     [](const QString& t, int n) { return t + seq("J") + dec(n) + t; }},
    {"ESC F/f", "Sets 24/16 dot fonts for ANK character", "Invalid command for DBSC",
     "Input '1' for specifying 24 dots fonts or '0' for 16 dots fonts", nullptr, "ESC F/f : ", "", false,
     [](int n, bool) { return upTo(n, 1); },
     [](const QString& t, int n) { return t + seq("F") + dec(n) + t; }},
}};

const QString kNoticeTitle = QStringLiteral("Notice");
const QString kNoticeText =
    QStringLiteral("This command is invalid for the printer with Japan, China, Taiwan & HK version.\n"
                   "Will you proceed to execute this command?");
const QString kTitle41 = QStringLiteral("41h Data String = Control Header String + Text Data String");
const QString kTitle42 = QStringLiteral("42h Internal image data expand command");
const QString kImageNoPanel = QStringLiteral("Internal Image No : 0 - %1").arg(kMaxInternalImageNumber);

} // namespace

const std::array<SequenceButtonInfo, kSequenceButtonCount>& SequenceButtons()
{
    return kButtons;
}

QString SequenceButtonObjectName(const char* caption)
{
    return QStringLiteral("CmdEsc_") + QLatin1String(caption).mid(4, 1);
}

// The mode is copied here, so a later change of PrintDataMode in Common does not affect this
// composer.
PrintBufferModel::PrintBufferModel(Common& common, DialogService& dialogs)
    : m_common(common), m_dialogs(dialogs), m_printDataMode(common.PrintDataMode)
{
}

// Every call puts the arrangement back to "2" and, in 41h mode, overwrites ComposedData, so it has
// to run before the operator's choices, not after them.
void PrintBufferModel::Form_Activate()
{
    m_common.CardArrangement = QStringLiteral("2");
    if (m_printDataMode) {
        m_common.ComposedData = printText;
        m_title = kTitle41;
    } else {
        m_title = kTitle42;
        setPanels(kImageNoPanel, m_panel2);
    }
}

void PrintBufferModel::Opt_direction_Click(int index)
{
    m_common.CardArrangement = QString::number(index);
}

int PrintBufferModel::direction() const
{
    // An arrangement text that is not a number reads as 0.
    return m_common.CardArrangement.toInt();
}

bool PrintBufferModel::vertical() const
{
    // Options 0 and 2 are the vertical arrangements.
    return DirectionVertical(direction());
}

const QString& PrintBufferModel::boxText(NumberBoxId box) const
{
    switch (box) {
    case NumberBoxId::XCoordinate:
        return xText;
    case NumberBoxId::YCoordinate:
        return yText;
    case NumberBoxId::ImageNo:
        break;
    }
    return imageNoText;
}

// The check is filled in before the test, so it holds data even when the result is false; only the
// return value tells whether the box failed.
bool PrintBufferModel::outsideRange(NumberBoxId box, RangeCheck* check) const
{
    *check = RangeCheckFor(box, vertical());
    return !InRange(*check, boxText(box));
}

void PrintBufferModel::reportOutsideRange(const RangeCheck& check)
{
    // Uses the message stored in the check, so a change of orientation between the test and the
    // report does not alter it.
    m_dialogs.msgBox(check.message, MsgBoxStyle::OkOnly, check.title);
}

// Does both halves at once, for callers that can show the message straight away.
bool PrintBufferModel::checkBox(NumberBoxId box)
{
    RangeCheck check;
    if (!outsideRange(box, &check))
        return true;
    reportOutsideRange(check);
    return false;
}

bool PrintBufferModel::TxtXCoordinate_LostFocus()
{
    return checkBox(NumberBoxId::XCoordinate);
}

bool PrintBufferModel::TxtYCoordinate_LostFocus()
{
    return checkBox(NumberBoxId::YCoordinate);
}

bool PrintBufferModel::TxtImageNo_LostFocus()
{
    return checkBox(NumberBoxId::ImageNo);
}

bool PrintBufferModel::CmdSequence_Click(int index)
{
    // The window may be unloaded while one of the button's boxes is open (closed from outside): the
    // unload then completes the data only when the button has finished.
    m_sequenceRunning = true;
    // An index outside the table makes at() throw instead of reading past the end.
    const bool composedBody = runSequence(kButtons.at(static_cast<std::size_t>(index)));
    m_sequenceRunning = false;
    // Example: the window closes while the input box is open. Form_Unload only sets the waiting
    // flag, the button then stores its body, and the header goes in front of it here. Doing it
    // earlier would let the button overwrite the header.
    if (m_unloadWaiting) {
        m_unloadWaiting = false;
        putHeaderInFront();
    }
    return composedBody;
}

bool PrintBufferModel::runSequence(const SequenceButtonInfo& b)
{
    // Any answer but Yes returns before ComposedData or the panels are touched.
    if (b.notice && m_dialogs.msgBox(kNoticeText, MsgBoxStyle::YesNo, kNoticeTitle) != MsgBoxResult::Yes)
        return false;
    m_common.ComposedData.clear();
    // Must come before the input box: the title below is built from the new panel 1, and the
    // window can show the panels while the box is open.
    setPanels(QLatin1String(b.panel1), b.panel2 ? QLatin1String(b.panel2) : m_panel2);

    // Read once, so the prompt and the accepted range stay in step through every repeat of the
    // question.
    const bool isVertical = vertical();
    const QString prompt = QLatin1String(!isVertical && b.promptHorizontal ? b.promptHorizontal : b.prompt);
    const QString title = QLatin1String(b.titlePrefix) + m_panel1;
    int n = 0;
    // Asks again, with the same default, until a value is accepted: for ESC E/e, 13 brings the box
    // back and 12 ends the loop.
    for (;;) {
        const TypedNumber typed =
            ReadTypedNumber(m_dialogs.inputBox(prompt, title, QLatin1String(b.defaultText)));
        // inRange is tested first, so accepts sees only numbers that passed that test.
        if (typed.inRange && b.accepts(typed.value, isVertical)) {
            n = typed.value;
            break;
        }
    }
    m_common.ComposedData = b.body(printText, n);
    // Tells putHeaderInFront to use ComposedData as the body instead of the print text.
    m_bodyComposed = true;
    return true;
}

QString PrintBufferModel::draftData() const
{
    // The same assembly as an unload without a sequence button, but ComposedData is not changed.
    return PrintDataText({direction(), xText, yText}, printText);
}

void PrintBufferModel::CmdNext_Click()
{
    m_common.ComposedData = ImageExpandText({direction(), xText, yText}, imageNoText);
    // This is what makes composed() true in 42h mode.
    m_nextPressed = true;
}

void PrintBufferModel::Form_Unload()
{
    // A second run after a sequence button would put another header in front of data that already
    // has one.
    if (m_unloaded)
        return;
    m_unloaded = true;
    if (m_sequenceRunning)
        m_unloadWaiting = true;
    else
        putHeaderInFront();
}

void PrintBufferModel::putHeaderInFront()
{
    // In 42h mode ComposedData stays as ">>>" or the opener left it.
    if (!m_printDataMode)
        return;
    // Closed without a sequence button: the print text as it stands now, so edits are never lost.
    const QString body = m_bodyComposed ? m_common.ComposedData : printText;
    m_common.ComposedData = PrintDataText({direction(), xText, yText}, body);
}

void PrintBufferModel::setPanels(const QString& panel1, const QString& panel2)
{
    // Both texts are stored before the callback, which may read them back. The arguments are
    // references: handing in m_panel2 as panel2 is fine, but m_panel1 as panel2 would already be
    // overwritten.
    m_panel1 = panel1;
    m_panel2 = panel2;
    // Calling an empty std::function throws, so a model without a window skips this.
    if (panelsChanged)
        panelsChanged();
}

} // namespace pelmora
