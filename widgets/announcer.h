// Speaks a short text through assistive technology without taking the keyboard focus. Qt 6.4 has no
// announcement call: the text is shown by a notification object, which screen readers speak when it
// appears (Orca does so for any application), wherever the focus is.
#pragma once

#include <QElapsedTimer>
#include <QString>
#include <QStringList>
#include <QWidget>

class QTimer;

namespace pelmora {

class Announcer final : public QWidget {
    Q_OBJECT
public:
    explicit Announcer(QWidget* parent);

    // Each call is spoken once, also a text equal to the last one. The empty text is not spoken.
    void announce(const QString& text);
    [[nodiscard]] QString text() const { return m_text; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showPending();

    QString m_text;
    QStringList m_pending;
    QTimer* m_showTimer = nullptr;
    QElapsedTimer m_pendingSince;
    QElapsedTimer m_windowShown;
};

} // namespace pelmora
