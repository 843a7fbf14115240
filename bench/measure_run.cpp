// measure_run: runs a program in a directory and reports its wall time and
// peak resident memory, for bench/run.sh.
//
// usage: measure_run DIR STDOUT_FILE PROGRAM [ARGS...]
// prints: WALL_SECONDS CPU_SECONDS PEAK_RSS_KIB EXIT_STATUS
// CPU time is user plus system time of the child; on a shared machine it
// varies less than the wall time.
//
// The peak comes from wait4's ru_maxrss, which counts the child alone, not
// this process nor the shell.

#include <sys/resource.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: measure_run DIR STDOUT_FILE PROGRAM [ARGS...]\n");
        return 2;
    }
    auto start = std::chrono::steady_clock::now();
    pid_t child = fork();
    if (child < 0) {
        std::fprintf(stderr, "measure_run: fork: %s\n", std::strerror(errno));
        return 1;
    }
    if (child == 0) {
        int out = open(argv[2], O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (out < 0 || dup2(out, STDOUT_FILENO) < 0 || chdir(argv[1]) != 0) {
            std::fprintf(stderr, "measure_run: %s: %s\n", argv[2], std::strerror(errno));
            _exit(127);
        }
        close(out);
        execv(argv[3], argv + 3);
        std::fprintf(stderr, "measure_run: %s: %s\n", argv[3], std::strerror(errno));
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (wait4(child, &status, 0, &usage) < 0) {
        std::fprintf(stderr, "measure_run: wait4: %s\n", std::strerror(errno));
        return 1;
    }
    std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    int exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    double cpu = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                 static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
    std::printf("%.6f %.6f %ld %d\n", elapsed.count(), cpu, usage.ru_maxrss, exit_status);
    return 0;
}
