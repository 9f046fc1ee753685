/*
 * Builds a short list of file paths for a module, tries them in order and returns the first
 * function that resolves. Errors are gathered along the way but reach the caller only when no path
 * succeeds.
 */
#include "module_loader.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>
#include <QStringList>

namespace pelmora {

void* ResolveModuleFunction(const QString& name, const char* overrideVariable, const char* symbol,
                            QString* error)
{
    QStringList candidates;
    const QString named = qEnvironmentVariable(overrideVariable);
    // A set override is the sole candidate: if it fails, the usual folders are not tried, so
    // another build's module can't silently take its place.
    if (!named.isEmpty()) {
        candidates << named;
    } else {
        // Beside the program in some build trees; as installed (bin/ and lib/.../pelmora/) otherwise.
        const QString file = name + QLatin1String(PELMORA_MODULE_SUFFIX);
        const QString dir = QCoreApplication::applicationDirPath();
        candidates << dir + QLatin1Char('/') + file
                   << QDir::cleanPath(dir + QStringLiteral("/../" PELMORA_MODULE_DIR "/") + file);
    }
    QString why;
    for (const QString& candidate : candidates) {
        if (!QFileInfo::exists(candidate))
            continue;
        QLibrary library(candidate);
        library.setLoadHints(QLibrary::PreventUnloadHint);
        QString failure;
        if (!library.load()) {
            failure = library.errorString();
        } else if (QFunctionPointer function = library.resolve(symbol)) {
            return reinterpret_cast<void*>(function);
        } else {
            failure =
                QStringLiteral("%1 is no such module (it lacks %2)").arg(candidate, QLatin1String(symbol));
        }
        // The first failure is kept. If both files exist and neither serves, the message explains
        // the one beside the program.
        if (why.isEmpty())
            why = failure;
    }
    if (error) {
        // Still empty here means no candidate existed, so the paths themselves are listed.
        if (why.isEmpty())
            why = QStringLiteral("not found at %1").arg(candidates.join(QStringLiteral(" or ")));
        *error = QStringLiteral("the module %1 cannot be loaded: %2").arg(name, why);
    }
    return nullptr;
}

} // namespace pelmora
