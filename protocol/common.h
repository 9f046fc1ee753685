// Values through which the command handlers and the composer windows talk. One instance, owned by the
// main window and handed to every composer it opens.
#pragma once

#include <QString>

namespace pelmora {

struct Common {
    // The command's data as plain text, one character per data byte.
    QString ComposedData;
    // Six hex digits: buzzer, LED colour and LED operation codes; emptied by the 5Ah handler.
    QString LedBuzzerData;
    // True: FrmPrintBuffer composes 41h print data; false: 42h internal-image data.
    bool PrintDataMode = true;
    // Card arrangement direction "0" to "3", first field of the 41h and 42h data.
    QString CardArrangement = QStringLiteral("2");
    // True: FrmExternalImage in block mode (4Dh); false: line mode (43h).
    bool ImageBlockMode = false;
    // True: FrmExternalFont composes a double-byte character (44h); false: single-byte (45h).
    bool DoubleByteFont = true;
};

} // namespace pelmora
