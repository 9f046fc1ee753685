#include "session_recording.h"

#include "dialogs.h"
#include "recording_port.h"

#include <QAction>
#include <QFileDialog>
#include <QMenu>
#include <QSignalBlocker>

namespace pelmora {

namespace {
constexpr char kTitle[] = "Record Session";
}

SessionRecordingItem::SessionRecordingItem(QMenu& menu, RecordingPort& port, DialogService& dialogs,
                                           QWidget* window)
    : QObject(&menu), m_port(port), m_dialogs(dialogs), m_window(window)
{
    setObjectName(QStringLiteral("SessionRecording"));
    m_action = menu.addAction(QStringLiteral("Record &Session..."));
    m_action->setObjectName(QStringLiteral("Mnu_RecordSession"));
    m_action->setCheckable(true);
    m_action->setToolTip(QStringLiteral("Record every byte on the line and every transaction to a file"));
    m_choosePath = [this] {
        // An existing file is appended to, so choosing one is no overwrite.
        return QFileDialog::getSaveFileName(m_window, QLatin1String(kTitle), QStringLiteral("session.jsonl"),
                                            QStringLiteral("Session files (*.jsonl);;All files (*)"), nullptr,
                                            QFileDialog::DontConfirmOverwrite);
    };
    connect(m_action, &QAction::toggled, this, &SessionRecordingItem::onToggled);
}

void SessionRecordingItem::onToggled(bool checked)
{
    if (!checked) {
        m_port.stopRecording();
        m_action->setText(QStringLiteral("Record &Session..."));
        return;
    }
    const QString path = m_choosePath();
    QString error;
    if (path.isEmpty() || !m_port.startRecording(path, QStringLiteral("pelmora"), &error)) {
        const QSignalBlocker blocker(m_action);
        m_action->setChecked(false);
        if (!path.isEmpty())
            m_dialogs.msgBox(QStringLiteral("Could not record to %1: %2").arg(path, error),
                             MsgBoxStyle::OkOnly, QLatin1String(kTitle));
        return;
    }
    m_action->setText(QStringLiteral("Record &Session... (to %1)")
                          .arg(QString(path).replace(QLatin1Char('&'), QLatin1String("&&"))));
}

} // namespace pelmora
