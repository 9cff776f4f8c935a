/*
 * Keeps the list in memory and mirrors it to a UTF-8 text file, one address a line. The file is
 * read once, on construction; after that each successful add() rewrites it whole from memory,
 * replacing whatever it held.
 */
#include "browser/TypedAddressHistory.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

namespace browser {

TypedAddressHistory::TypedAddressHistory(const QString &filePath)
    : m_filePath(filePath)
{
    load();
}

QString TypedAddressHistory::defaultFilePath()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (folder.isEmpty())
        return QString();
    return folder + QStringLiteral("/typed-addresses.txt");
}

bool TypedAddressHistory::add(const QString &address)
{
    // A repeated address keeps its old place, and the file is not touched.
    if (address.isEmpty() || m_addresses.contains(address))
        return false;
    m_addresses.prepend(address);
    while (m_addresses.size() > Capacity)
        m_addresses.removeLast();
    save();
    return true;
}

void TypedAddressHistory::load()
{
    if (m_filePath.isEmpty())
        return;
    QFile file(m_filePath);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return;
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        // Skips the empty piece after the last line break; appending keeps the file's newest-first
        // order.
        if (!line.isEmpty() && !m_addresses.contains(line) && m_addresses.size() < Capacity)
            m_addresses.append(line);
    }
}

void TypedAddressHistory::save() const
{
    if (m_filePath.isEmpty())
        return;
    // QSaveFile does not create missing folders.
    QDir().mkpath(QFileInfo(m_filePath).absolutePath());
    QSaveFile file(m_filePath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        return;
    for (const QString &address : m_addresses)
        file.write(address.toUtf8() + '\n');
    // Only the commit replaces the old file, so a failed write leaves the earlier list there.
    file.commit();
}

} // namespace browser
