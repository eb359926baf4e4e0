#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace veltoria {

/// Finds installed desktop programs and starts them on their own: the seam between the views
/// that open outside programs and the system, so that tests choose what is "installed".
struct ProgramLauncher {
    /// The absolute path of the program called `name` on the search path, or an empty text.
    std::function<QString(const QString& name)> findExecutable;
    /// Starts `program` (a path `findExecutable` gave) with fixed arguments, detached from this
    /// process; false when it could not be started.
    std::function<bool(const QString& program, const QStringList& arguments)> startDetached;

    /// The real ones: the executable search path and a detached process.
    static ProgramLauncher system();
};

} // namespace veltoria
