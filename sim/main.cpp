// pelmora-unit: a simulated rewritable-card unit on a pseudo-terminal.
#include "charset.h"
#include "replay_program.h"
#include "unit_options.h"
#include "unit_program.h"

#include <QCoreApplication>

#include <cstdio>

// Options are settled first, then one of two programs is started and the event loop runs. Status 2
// stands for options or a code page that cannot be used.
int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("pelmora-unit"));
    QCoreApplication::setApplicationVersion(QStringLiteral(PELMORA_VERSION));

    const pelmora::sim::ParsedOptions parsed = pelmora::sim::ParseUnitOptions(QCoreApplication::arguments());
    switch (parsed.action) {
    case pelmora::sim::ParsedOptions::Action::Help:
        std::fputs(qPrintable(parsed.text), stdout);
        return 0;
    case pelmora::sim::ParsedOptions::Action::Version:
        std::printf("pelmora-unit %s\n", PELMORA_VERSION);
        return 0;
    case pelmora::sim::ParsedOptions::Action::Error:
        std::fprintf(stderr, "pelmora-unit: %s\nTry pelmora-unit --help.\n", qPrintable(parsed.text));
        return 2;
    case pelmora::sim::ParsedOptions::Action::Run:
        break;
    }

    // A replay returns from inside this block, so selectSystem is not called for it.
    if (!parsed.options.replay.isEmpty()) {
        pelmora::sim::ReplayProgram replay(parsed.options);
        QString error;
        // Zero means started; 2 is a recording that cannot be used, 1 a line or link that failed.
        if (const int status = replay.start(&error); status != 0) {
            std::fprintf(stderr, "pelmora-unit: %s\n", qPrintable(error));
            return status;
        }
        // ReplayProgram::finish sets this status: 0 when the whole recording was played without a
        // difference, otherwise 1.
        return QCoreApplication::exec();
    }
    QString error;
    // Done before UnitProgram is built, so a code page that cannot be selected ends the run early.
    if (!parsed.options.codepage.isEmpty() &&
        !pelmora::Charset::selectSystem(parsed.options.codepage, &error)) {
        std::fprintf(stderr, "pelmora-unit: %s\n", qPrintable(error));
        return 2;
    }
    pelmora::sim::UnitProgram program(parsed.options);
    if (!program.start(&error)) {
        std::fprintf(stderr, "pelmora-unit: %s\n", qPrintable(error));
        return 1;
    }
    return QCoreApplication::exec();
}
