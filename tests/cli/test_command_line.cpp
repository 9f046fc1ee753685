// The pelmora program's own options, run as a user would run them.
#include <QProcess>
#include <QtTest>

// Starts the built program as a separate process and judges it by its exit code and what it
// prints. Both tests go through run(), which waits for the process to end and returns its exit
// code, standard output and standard error together.
class TestCommandLine : public QObject {
    Q_OBJECT
private:
    struct Run {
        int exitCode = -1;
        QString out;
        QString err;
    };
    static Run run(const QStringList& args)
    {
        QProcess p;
        // Starts from the full system environment, since setting a process environment replaces
        // the inherited one.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(PELMORA_APP_PATH), args);
        if (!p.waitForFinished(20000)) {
            p.kill();
            // Waits again after the kill so that the process is gone before p is destroyed.
            p.waitForFinished();
        }
        // exitCode() means something only after a normal exit, so a crashed or killed run reports
        // -1.
        return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
                QString::fromLocal8Bit(p.readAllStandardOutput()),
                QString::fromLocal8Bit(p.readAllStandardError())};
    }

private Q_SLOTS:
    void versionAndHelpNeedNoDisplay()
    {
        Run v = run({QStringLiteral("--version")});
        QCOMPARE(v.exitCode, 0);
        QVERIFY2(v.out.contains(QStringLiteral(PELMORA_VERSION)), qPrintable(v.out));
        Run h = run({QStringLiteral("--help")});
        QCOMPARE(h.exitCode, 0);
        QVERIFY(h.out.contains(QStringLiteral("--port")));
        QVERIFY(h.out.contains(QStringLiteral("--codepage")));
    }

    void unknownCodePageIsRefusedAtStart()
    {
        Run r = run({QStringLiteral("--codepage"), QStringLiteral("NO-SUCH-CODEPAGE")});
        QCOMPARE(r.exitCode, 2);
        QVERIFY2(r.err.contains(QStringLiteral("NO-SUCH-CODEPAGE")), qPrintable(r.err));
    }
};

QTEST_GUILESS_MAIN(TestCommandLine)
#include "test_command_line.moc"
