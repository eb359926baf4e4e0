#pragma once

#include <QDir>
#include <QString>

namespace veltoria::test {

/// Where a tour saves its pictures: the folder that VELTORIA_SCREENSHOT_DIR names, if any.
class Screenshots {
public:
    Screenshots() : folder_(qEnvironmentVariable("VELTORIA_SCREENSHOT_DIR")) {}

    /// Whether pictures are to be saved.
    bool wanted() const { return !folder_.isEmpty(); }
    /// Makes the folder; true when it is there or no pictures are wanted.
    bool prepare() const { return !wanted() || QDir().mkpath(folder_); }
    /// The file of a tour's picture: "<number>-<name>.png", the number of two digits so that
    /// the pictures sort in the tour's order.
    QString path(int number, const char* name) const {
        return QDir(folder_).filePath(
            QStringLiteral("%1-%2.png").arg(number, 2, 10, QLatin1Char('0')).arg(name));
    }

private:
    QString folder_;
};

} // namespace veltoria::test
