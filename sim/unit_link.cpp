#include "unit_link.h"

#include <QFile>
#include <QRegularExpression>

#include <sys/stat.h>
#include <unistd.h>

namespace pelmora::sim {

namespace {

// The target of the symbolic link at path; empty when nothing or something else is there (why, when
// asked).
QString linkTarget(const QString& path, QString* what = nullptr)
{
    const QByteArray local = QFile::encodeName(path);
    struct stat st {};
    if (::lstat(local.constData(), &st) != 0) {
        if (what)
            what->clear();
        return {};
    }
    if (!S_ISLNK(st.st_mode)) {
        if (what)
            *what = S_ISREG(st.st_mode)   ? QStringLiteral("it is a regular file")
                    : S_ISDIR(st.st_mode) ? QStringLiteral("it is a directory")
                                          : QStringLiteral("it is not a symbolic link");
        return {};
    }
    QByteArray target(4096, '\0');
    const ssize_t n = ::readlink(local.constData(), target.data(), static_cast<size_t>(target.size()));
    target.resize(n > 0 ? n : 0);
    if (what)
        *what = QStringLiteral("it is a symbolic link to %1").arg(QFile::decodeName(target));
    return QFile::decodeName(target);
}

// What the unit may replace: a link it could have made itself (to a pseudo-terminal, perhaps that of a
// unit that ended without removing it). Anything else at the path belongs to someone else.
bool isUnitLink(const QString& target)
{
    static const QRegularExpression pty(QStringLiteral("^/dev/pts/[0-9]+$"));
    return pty.match(target).hasMatch();
}

} // namespace

bool MakeUnitLink(const QString& link, const QString& device, QString* error)
{
    QString what;
    const QString target = linkTarget(link, &what);
    if (!what.isEmpty() && !isUnitLink(target)) {
        *error = QStringLiteral("Cannot make the link %1: %2; only a symbolic link to a pseudo-terminal "
                                "is replaced.")
                     .arg(link, what);
        return false;
    }
    if (!what.isEmpty())
        QFile::remove(link);
    if (!QFile::link(device, link)) {
        *error = QStringLiteral("Cannot make the link %1.").arg(link);
        return false;
    }
    return true;
}

void RemoveUnitLink(const QString& link, const QString& device)
{
    // Only while it still leads to this unit's device: whatever took its place meanwhile stays.
    if (!link.isEmpty() && linkTarget(link) == device)
        QFile::remove(link);
}

} // namespace pelmora::sim
