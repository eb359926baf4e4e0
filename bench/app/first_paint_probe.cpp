// Loaded into a Qt program by veltoria_first_paint (LD_PRELOAD): when the program first hands
// a drawn window to the display, it writes the seconds since its exec and the CPU seconds it
// used so far to the descriptor the runner gave it. Test-only.
//
// With VELTORIA_FIRST_PAINT_EXIT=1 it ends the program there, so that a profiler sees exactly
// the start-up: LD_PRELOAD=libveltoria_first_paint_probe.so VELTORIA_FIRST_PAINT_EXIT=1
// valgrind --tool=callgrind app/veltoria --skip-splash
#include <QBackingStore>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <dlfcn.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

double monotonicSeconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

double cpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
    };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

void report() {
    const char* fd = std::getenv("VELTORIA_FIRST_PAINT_FD");
    const char* exec = std::getenv("VELTORIA_EXEC_SECONDS");
    if (fd == nullptr || exec == nullptr) {
        return;
    }
    char line[96];
    const int length = std::snprintf(line, sizeof line, "%.6f %.6f\n",
                                     monotonicSeconds() - std::atof(exec), cpuSeconds());
    if (length > 0 && ::write(std::atoi(fd), line, static_cast<std::size_t>(length)) < 0) {
        std::perror("first paint report");
    }
}

} // namespace

// Stands in for Qt's own and passes every call on to it.
void QBackingStore::flush(const QRegion& region, QWindow* window, const QPoint& offset) {
    using Flush = void (*)(QBackingStore*, const QRegion&, QWindow*, const QPoint&);
    static const auto real = reinterpret_cast<Flush>(
        dlsym(RTLD_NEXT, "_ZN13QBackingStore5flushERK7QRegionP7QWindowRK6QPoint"));
    real(this, region, window, offset);
    static bool reported = false;
    if (!reported) {
        reported = true;
        report();
        if (const char* exit = std::getenv("VELTORIA_FIRST_PAINT_EXIT"); exit && *exit == '1') {
            ::_exit(0);
        }
    }
}
