// Runs a program and writes its peak resident memory (KiB) to a file.
//   kv_rss_probe OUT_FILE PROGRAM [ARGS...]
// A child forked from a large test process counts the parent's resident pages
// as its own from the fork until its exec, so its peak says nothing about the
// program it became. Forked from this small process instead, the program's
// peak is its own. Exits with the program's status.
#include <cstdio>
#include <cstdlib>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: kv_rss_probe OUT_FILE PROGRAM [ARGS...]\n");
        return 2;
    }
    const pid_t pid = fork();
    if (pid == 0) {
        execv(argv[2], argv + 2);
        _exit(127);
    }
    int status = 0;
    rusage usage {};
    if (pid < 0 || wait4(pid, &status, 0, &usage) != pid) {
        return 125;
    }
    if (FILE* out = std::fopen(argv[1], "w")) {
        std::fprintf(out, "%ld\n", usage.ru_maxrss);
        std::fclose(out);
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
