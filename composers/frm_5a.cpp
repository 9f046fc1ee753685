// The LED and buzzer composer: the operator's choices become the three code bytes of command 5Ah.
#include "frm_5a.h"

#include "command_data.h"
#include "common.h"
#include "dialogs.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace pelmora {

namespace {

constexpr char kTitle[] = "Form5A";
constexpr char kNextCaption[] = ">>";

// An empty code means the index has no option. The stored code is then left alone, and the false
// result lets the click handler show its message instead of changing the selection.
bool pick(const QString& code, QString& stored)
{
    if (code.isEmpty())
        return false;
    stored = code;
    return true;
}

// Selects the option of that index in its frame and clears the others.
void showSelected(QDialog* window, const char* optionName, int index)
{
    // The lookup needs the exact object name that addGroup builds: "OptLED" with index 2 finds
    // "OptLED2". If no option has that name, nothing happens. Checking an unchecked option emits
    // toggled and so runs the same handler once more; that second pass ends here, because checking
    // an option that is already checked emits nothing.
    if (auto* option = window->findChild<QRadioButton*>(
            QStringLiteral("%1%2").arg(QLatin1String(optionName)).arg(index)))
        option->setChecked(true);
}

} // namespace

bool LedBuzzerSelection::selectBuzzer(int index)
{
    return pick(BuzzerCode(index), m_buzzerCode);
}

bool LedBuzzerSelection::selectLedColor(int index)
{
    return pick(LedColorCode(index), m_ledColorCode);
}

bool LedBuzzerSelection::selectLed(int index)
{
    return pick(LedCode(index), m_ledCode);
}

Frm5A::Frm5A(Common& common, DialogService& dialogs, QWidget* parent)
    : QDialog(parent), m_common(common), m_dialogs(dialogs)
{
    setObjectName(QLatin1String(kTitle));
    setWindowTitle(QLatin1String(kTitle));
    // The title says nothing of what the window is for.
    setAccessibleDescription(
        QStringLiteral("LED and buzzer control, command 5Ah: choose how often the buzzer "
                       "sounds, the LED's colour and how it lights; >> sends them."));
    setAttribute(Qt::WA_DeleteOnClose, false);

    auto* groups = new QHBoxLayout;
    groups->addWidget(addGroup("FraBuzzer", "Buzzer - Alert Cycles", "OptBuzzer", BuzzerOptions().data(),
                               LedBuzzerSelection::kBuzzerOptions, &Frm5A::OptBuzzer_Click));
    groups->addWidget(addGroup("FraLEDColor", "LED Color", "OptLEDColor", LedColorOptions().data(),
                               LedBuzzerSelection::kLedColorOptions, &Frm5A::OptLEDColor_Click));
    groups->addWidget(addGroup("FraLED", "LED - Alert Cycle", "OptLED", LedOptions().data(),
                               LedBuzzerSelection::kLedOptions, &Frm5A::OptLED_Click));

    auto* next = new QPushButton(QLatin1String(kNextCaption), this);
    next->setObjectName(QStringLiteral("CmdNext"));
    next->setAccessibleName(QStringLiteral("Next"));
    next->setDefault(true);
    connect(next, &QPushButton::clicked, this, &Frm5A::CmdNext_Click);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(next);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(groups);
    layout->addLayout(buttons);
    setFixedSize(sizeHint());
}

// Labels must hold at least count entries, as the loop reads them through a bare pointer with no
// other bound.
QGroupBox* Frm5A::addGroup(const char* frameName, const char* caption, const char* optionName,
                           const char* const* labels, int count, void (Frm5A::*handler)(int))
{
    auto* frame = new QGroupBox(QLatin1String(caption), this);
    frame->setObjectName(QLatin1String(frameName));
    auto* column = new QVBoxLayout(frame);
    auto* group = new QButtonGroup(frame);
    for (int i = 0; i < count; ++i) {
        auto* option = new QRadioButton(QLatin1String(labels[i]), frame);
        option->setObjectName(QStringLiteral("%1%2").arg(QLatin1String(optionName)).arg(i));
        // Option 0 matches the codes LedBuzzerSelection starts with. It is checked before the
        // connection below exists, so building the window runs no handler.
        option->setChecked(i == 0);
        group->addButton(option, i);
        // The choice follows the checked state, however the option became checked: a click, the arrow
        // keys, assistive technology's toggle or a program's setChecked.
        connect(option, &QRadioButton::toggled, this, [this, handler, i](bool checked) {
            // Moving from option 0 to option 2 emits toggled twice, false from 0 and true from 2;
            // only the second may store a code.
            if (checked)
                (this->*handler)(i);
        });
        // An option takes clicks only on its circle and caption: stretched to the frame's width, a click
        // on the middle of a short caption's option would land beside it and select nothing.
        column->addWidget(option, 0, Qt::AlignLeft);
    }
    column->addStretch();
    return frame;
}

// The code is stored before the option is shown, so a refused index leaves both the old code and
// the old selection in place.
void Frm5A::OptBuzzer_Click(int index)
{
    if (!m_selection.selectBuzzer(index)) {
        m_dialogs.msgBox(QStringLiteral("Error found in the option of Buzzer"), MsgBoxStyle::OkOnly,
                         QStringLiteral("Buzzer Frame"));
        return;
    }
    showSelected(this, "OptBuzzer", index);
}

void Frm5A::OptLEDColor_Click(int index)
{
    if (!m_selection.selectLedColor(index)) {
        m_dialogs.msgBox(QStringLiteral("Error found in the option of LED Color"), MsgBoxStyle::OkOnly,
                         QStringLiteral("LED Color Frame"));
        return;
    }
    showSelected(this, "OptLEDColor", index);
}

void Frm5A::OptLED_Click(int index)
{
    if (!m_selection.selectLed(index)) {
        m_dialogs.msgBox(QStringLiteral("Error found in the option of LED Operation"), MsgBoxStyle::OkOnly,
                         QStringLiteral("LED Operation Frame"));
        return;
    }
    showSelected(this, "OptLED", index);
}

// The data is stored before accept() ends the dialog, so it is ready when the caller resumes.
// Codes 01, 02 and 03 would give "010203". Closing the window any other way leaves LedBuzzerData
// as it was.
void Frm5A::CmdNext_Click()
{
    m_common.LedBuzzerData = m_selection.data();
    accept();
}

} // namespace pelmora
