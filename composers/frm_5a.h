// The LED and buzzer composer of command 5Ah: three groups of options whose codes make the control data.
#pragma once

#include "command_data.h"

#include <QDialog>
#include <QString>

class QGroupBox;

namespace pelmora {

struct Common;
class DialogService;

// The three codes the window keeps, each the hex text of one byte, and the option tables behind them.
class LedBuzzerSelection {
public:
    static constexpr int kBuzzerOptions = kBuzzerOptionCount;
    static constexpr int kLedColorOptions = kLedColorOptionCount;
    static constexpr int kLedOptions = kLedOptionCount;

    // Each returns false, leaving the stored code as it was, when the index has no option.
    bool selectBuzzer(int index);
    bool selectLedColor(int index);
    bool selectLed(int index);

    [[nodiscard]] QString buzzerCode() const { return m_buzzerCode; }
    [[nodiscard]] QString ledColorCode() const { return m_ledColorCode; }
    [[nodiscard]] QString ledCode() const { return m_ledCode; }
    // Buzzer, LED colour and LED operation codes: six hex digits.
    [[nodiscard]] QString data() const { return m_buzzerCode + m_ledColorCode + m_ledCode; }

private:
    QString m_buzzerCode = BuzzerCode(0);
    QString m_ledColorCode = LedColorCode(0);
    QString m_ledCode = LedCode(0);
};

class Frm5A final : public QDialog {
    Q_OBJECT
public:
    Frm5A(Common& common, DialogService& dialogs, QWidget* parent = nullptr);

    // Handlers, also called by the option buttons and ">>".
    void OptBuzzer_Click(int index);
    void OptLEDColor_Click(int index);
    void OptLED_Click(int index);
    void CmdNext_Click();

    [[nodiscard]] const LedBuzzerSelection& selection() const { return m_selection; }

private:
    QGroupBox* addGroup(const char* frameName, const char* caption, const char* optionName,
                        const char* const* labels, int count, void (Frm5A::*handler)(int));

    Common& m_common;
    DialogService& m_dialogs;
    LedBuzzerSelection m_selection;
};

} // namespace pelmora
