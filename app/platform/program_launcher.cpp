/*
 * Builds the real launcher: the executable search path, and processes detached from this one.
 */
#include "app/platform/program_launcher.h"

#include <QProcess>
#include <QStandardPaths>

namespace veltoria {

ProgramLauncher ProgramLauncher::system() {
    return {
        [](const QString& name) { return QStandardPaths::findExecutable(name); },
        [](const QString& program, const QStringList& arguments) {
            // True only when the process started.
            return QProcess::startDetached(program, arguments);
        },
    };
}

} // namespace veltoria
