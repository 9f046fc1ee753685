// The far end of a pseudo-terminal, for tests that run the real serial port service against a peer.
#pragma once

#include <QByteArray>
#include <QString>

namespace pelmora::test {

class PtyPeer {
public:
    PtyPeer();
    ~PtyPeer();
    PtyPeer(const PtyPeer&) = delete;
    PtyPeer& operator=(const PtyPeer&) = delete;

    [[nodiscard]] bool isValid() const { return m_master >= 0; }
    // The device path the console opens ("/dev/pts/N").
    [[nodiscard]] QString devicePath() const { return m_path; }
    bool write(const QByteArray& bytes);
    // Reads what has arrived, waiting up to timeoutMs for at least minBytes.
    QByteArray read(int minBytes, int timeoutMs);
    // Closes the master end: the console's side sees the device vanish.
    void closeMaster();

private:
    int m_master = -1;
    int m_slaveKeeper = -1; // keeps the line open between the console's opens
    QString m_path;
};

} // namespace pelmora::test
