// Times a Qt program's start: from its exec to the first window it hands to the display,
// drawn, in wall time and in the CPU time it used until then; test-only. It runs the program
// several times with veltoria_first_paint_probe loaded into it, stops it after its first
// paint, and prints each run and the minimum, median and maximum.
//
//   veltoria_first_paint [--runs=5] PROGRAM [ARGUMENTS...]
//
// Needs a display the program can draw on (QT_QPA_PLATFORM=offscreen, or an X server).
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <optional>
#include <poll.h>
#include <signal.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

struct Start {
    double wall = 0; ///< seconds from exec to the first paint
    double cpu = 0;  ///< CPU seconds used by then
};

double monotonicSeconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// The probe beside this program.
std::string probePath() {
    char self[PATH_MAX] = {};
    const ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0) {
        return "libveltoria_first_paint_probe.so";
    }
    return (std::filesystem::path(std::string(self, static_cast<std::size_t>(length)))
                .parent_path() /
            "libveltoria_first_paint_probe.so")
        .string();
}

// Runs the program once and waits up to a minute for its report.
std::optional<Start> runOnce(char** command, const std::string& probe) {
    int ends[2];
    if (::pipe(ends) != 0) {
        return std::nullopt;
    }
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(ends[0]);
        const char* preload = std::getenv("LD_PRELOAD");
        const std::string preloads = preload ? probe + ":" + preload : probe;
        ::setenv("LD_PRELOAD", preloads.c_str(), 1);
        ::setenv("VELTORIA_FIRST_PAINT_FD", std::to_string(ends[1]).c_str(), 1);
        ::setenv("VELTORIA_EXEC_SECONDS", std::to_string(monotonicSeconds()).c_str(), 1);
        ::execvp(command[0], command);
        std::perror(command[0]);
        ::_exit(127);
    }
    ::close(ends[1]);
    std::optional<Start> start;
    pollfd wait{ends[0], POLLIN, 0};
    char line[128] = {};
    if (child > 0 && ::poll(&wait, 1, 60000) == 1) {
        const ssize_t length = ::read(ends[0], line, sizeof line - 1);
        Start read;
        if (length > 0 && std::sscanf(line, "%lf %lf", &read.wall, &read.cpu) == 2) {
            start = read;
        }
    }
    ::close(ends[0]);
    if (child > 0) {
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
    }
    return start;
}

void printSpread(const char* what, std::vector<double> values) {
    std::sort(values.begin(), values.end());
    std::printf("%s: min %.3f s, median %.3f s, max %.3f s\n", what, values.front(),
                values[values.size() / 2], values.back());
}

} // namespace

int main(int argc, char** argv) {
    int runs = 5;
    int first = 1;
    if (argc > 1 && std::strncmp(argv[1], "--runs=", 7) == 0) {
        runs = std::max(1, std::atoi(argv[1] + 7));
        first = 2;
    }
    if (first >= argc) {
        std::fprintf(stderr, "usage: %s [--runs=5] PROGRAM [ARGUMENTS...]\n", argv[0]);
        return 2;
    }
    const std::string probe = probePath();
    std::vector<double> walls;
    std::vector<double> cpus;
    for (int i = 0; i < runs; ++i) {
        const std::optional<Start> start = runOnce(argv + first, probe);
        if (!start) {
            std::fprintf(stderr, "run %d: no window was drawn\n", i + 1);
            return 1;
        }
        std::printf("run %d: first paint after %.3f s, %.3f s of CPU\n", i + 1, start->wall,
                    start->cpu);
        walls.push_back(start->wall);
        cpus.push_back(start->cpu);
    }
    printSpread("exec to first paint", walls);
    printSpread("CPU before it", cpus);
    return 0;
}
