#pragma once

// The addresses typed into the address box, newest first, at most 25. With
// a file path the list is read from that file and written back after each
// change; without one it lasts as long as the object.

#include <QString>
#include <QStringList>

namespace browser {

class TypedAddressHistory
{
public:
    static constexpr int Capacity = 25;

    explicit TypedAddressHistory(const QString &filePath = QString());

    // "typed-addresses.txt" in the member's data folder.
    static QString defaultFilePath();

    QString filePath() const { return m_filePath; }
    QStringList addresses() const { return m_addresses; }

    // Puts the address at the top unless the list holds it already; the
    // oldest entry drops off past Capacity. Returns whether the list changed.
    // A file that cannot be written leaves the list in memory only.
    bool add(const QString &address);

private:
    void load();
    void save() const;

    QString m_filePath;
    QStringList m_addresses;
};

} // namespace browser
