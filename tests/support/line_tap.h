// A recording relay between a console and pelmora-unit: a pseudo-terminal for the console, whose bytes
// are passed to the unit's device and back, and recorded. Delivers while the event loop runs.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

class QSocketNotifier;

namespace pelmora::test {

class LineTap final : public QObject {
public:
    LineTap() = default;
    LineTap(const LineTap&) = delete;
    LineTap& operator=(const LineTap&) = delete;
    ~LineTap() override;

    bool open(const QString& unitDevice);
    [[nodiscard]] QString consoleDevice() const { return m_path; }
    void clear()
    {
        toUnit.clear();
        fromUnit.clear();
    }

    QByteArray toUnit;   // what the unit received
    QByteArray fromUnit; // what it answered

private:
    static int rawOpen(const QString& path);
    static void pass(int from, int to, QByteArray* record, QSocketNotifier* notifier);

    int m_master = -1;
    int m_keeper = -1;
    int m_unit = -1;
    QString m_path;
};

} // namespace pelmora::test
