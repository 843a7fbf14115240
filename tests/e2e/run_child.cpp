// Runs one program the way the end-to-end fault and streaming tests need,
// and reports how it ended and its peak memory, neither of which a shell
// reports reliably:
//
//   walk_run_child [--ignore-sigpipe] (--stdout=PATH | --stdout-closed-pipe) PROGRAM [ARG...]
//
// The child's standard output is PATH, or the write end of a pipe whose
// read end is already closed, so that any write to it fails. SIGPIPE is
// reset to its default course in the child (shells and CI runners may leave
// it ignored), or ignored on request. Standard input and error are
// inherited. Prints "exit N" or "signal N", then "max_rss_kib N".
//
// The peak RSS the kernel reports for a child covers this program's image
// too, from before the exec, so this program is kept small and is built
// without the sanitizers.

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <string_view>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

[[noreturn]] void die(const char* what) {
    std::fprintf(stderr, "walk_run_child: %s: %s\n", what, std::strerror(errno));
    std::_Exit(2);
}

[[noreturn]] void usage() {
    std::fprintf(stderr,
                 "usage: walk_run_child [--ignore-sigpipe] (--stdout=PATH | --stdout-closed-pipe)"
                 " PROGRAM [ARG...]\n");
    std::_Exit(2);
}

int open_child_stdout(std::string_view path, bool closed_pipe) {
    if (closed_pipe) {
        int ends[2];
        if (pipe(ends) != 0) die("pipe");
        close(ends[0]);
        return ends[1];
    }
    std::string_view prefix = "--stdout=";
    std::string name(path.substr(prefix.size()));
    int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) die(name.c_str());
    return fd;
}

}  // namespace

int main(int argc, char** argv) {
    bool ignore_sigpipe = false;
    bool closed_pipe = false;
    std::string_view stdout_option;
    int first = 1;
    for (; first < argc; ++first) {
        std::string_view arg = argv[first];
        if (arg == "--ignore-sigpipe") {
            ignore_sigpipe = true;
        } else if (arg == "--stdout-closed-pipe") {
            closed_pipe = true;
        } else if (arg.substr(0, 9) == "--stdout=") {
            stdout_option = arg;
        } else {
            break;
        }
    }
    if (first == argc || (closed_pipe == !stdout_option.empty())) usage();

    int out = open_child_stdout(stdout_option, closed_pipe);
    pid_t child = fork();
    if (child < 0) die("fork");
    if (child == 0) {
        std::signal(SIGPIPE, ignore_sigpipe ? SIG_IGN : SIG_DFL);
        sigset_t pipe_signal;
        sigemptyset(&pipe_signal);
        sigaddset(&pipe_signal, SIGPIPE);
        sigprocmask(SIG_UNBLOCK, &pipe_signal, nullptr);
        if (dup2(out, STDOUT_FILENO) < 0) die("dup2");
        close(out);
        execvp(argv[first], argv + first);
        die(argv[first]);
    }
    close(out);

    int status = 0;
    rusage usage_of_child{};
    while (wait4(child, &status, 0, &usage_of_child) < 0) {
        if (errno != EINTR) die("wait4");
    }
    if (WIFSIGNALED(status)) {
        std::printf("signal %d\n", WTERMSIG(status));
    } else {
        std::printf("exit %d\n", WEXITSTATUS(status));
    }
    std::printf("max_rss_kib %ld\n", usage_of_child.ru_maxrss);
    return 0;
}
