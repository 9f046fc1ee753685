// Tools > Record Session...: a checked item while the console records the session on its line to a file
// of the operator's choice (appended to when it exists); unchecking it ends the recording.
#pragma once

#include <QObject>
#include <QString>

#include <functional>

class QAction;
class QMenu;
class QWidget;

namespace pelmora {

class DialogService;
class RecordingPort;

class SessionRecordingItem final : public QObject {
    Q_OBJECT
public:
    SessionRecordingItem(QMenu& menu, RecordingPort& port, DialogService& dialogs, QWidget* window);

    // Where a recording goes; asks with a file dialog unless a test puts its own answer here. An empty
    // path leaves the console as it was.
    void setPathChooser(std::function<QString()> chooser) { m_choosePath = std::move(chooser); }
    [[nodiscard]] QAction* action() const { return m_action; }

private:
    void onToggled(bool checked);

    RecordingPort& m_port;
    DialogService& m_dialogs;
    QWidget* m_window = nullptr;
    QAction* m_action = nullptr;
    std::function<QString()> m_choosePath;
};

} // namespace pelmora
