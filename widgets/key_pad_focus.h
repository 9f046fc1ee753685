// A pad of buttons laid out in rows as one focus stop: Tab reaches the pad once, on the key last used, and
// the arrow keys move among the keys that are shown, as in a table. A person on the keyboard meets one
// stop instead of a hundred.
#pragma once

#include <QObject>

#include <vector>

class QPushButton;

namespace pelmora {

class KeyPadFocus final : public QObject {
    Q_OBJECT
public:
    // keys in reading order, `columns` to a row; the pad takes none of them over.
    KeyPadFocus(std::vector<QPushButton*> keys, int columns, QObject* parent);

    // The key that Tab reaches; moves when another key takes the focus.
    [[nodiscard]] QPushButton* current() const { return m_keys.at(m_current); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void makeCurrent(std::size_t index);
    // The nearest usable key from `from` in steps of `step` (±1 in a row, ±columns between rows); `from`
    // itself when there is none.
    [[nodiscard]] std::size_t neighbour(std::size_t from, int step) const;
    [[nodiscard]] bool usable(std::size_t index) const;

    std::vector<QPushButton*> m_keys;
    int m_columns = 1;
    std::size_t m_current = 0;
};

} // namespace pelmora
