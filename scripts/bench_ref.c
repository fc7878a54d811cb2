/* The benchmark's references for one FIGure run, timed from inside so no
 * shell start-up is counted:
 *   bench_ref direct N figlet font in out times  figlet started directly
 *   bench_ref fair N figlet font in out times    the same into a scratch file
 *     beside `out`, synced and renamed over it, then one write of a full
 *     80x25 screen to standard output (the work Alt+G cannot avoid)
 * Writes the mean time of one run, in microseconds, into the file `times`. */
#define _GNU_SOURCE
#include <fcntl.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

extern char** environ;

static long long now_us(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1000000LL + t.tv_nsec / 1000;
}

static int run(char* figlet, char* font, const char* in, const char* out) {
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 0, in, O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 1, out, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    char* argv[] = {figlet, "-w", "80", "-f", font, NULL};
    pid_t pid;
    int status = -1;
    if (posix_spawnp(&pid, figlet, &fa, NULL, argv, environ) == 0) waitpid(pid, &status, 0);
    posix_spawn_file_actions_destroy(&fa);
    return status == 0 ? 0 : -1;
}

int main(int argc, char** argv) {
    if (argc != 8) {
        fprintf(stderr, "usage: bench_ref direct|fair N figlet font in out times\n");
        return 2;
    }
    int fair = strcmp(argv[1], "fair") == 0, n = atoi(argv[2]);
    const char* out = argv[6];
    char scratch[4096], screen[4096];
    size_t len = 0;
    len += (size_t)snprintf(screen + len, sizeof screen - len, "\x1b[H");
    for (int r = 0; r < 25; ++r) {
        len += (size_t)snprintf(screen + len, sizeof screen - len, "\x1b[%d;1H\x1b[97;44m", r + 1);
        for (int c = 0; c < 80; ++c)
            screen[len++] = (char)('a' + (r + c) % 26);
    }
    long long t0 = now_us();
    for (int i = 0; i < n; ++i) {
        if (!fair) {
            if (run(argv[3], argv[4], argv[5], out) != 0) return 1;
            continue;
        }
        snprintf(scratch, sizeof scratch, "%s.XXXXXX", out);
        int fd = mkstemp(scratch);
        if (fd < 0) return 1;
        close(fd);
        if (run(argv[3], argv[4], argv[5], scratch) != 0) return 1;
        fd = open(scratch, O_RDONLY);
        if (fd < 0 || fsync(fd) != 0 || rename(scratch, out) != 0) return 1;
        close(fd);
        if (write(1, screen, len) != (ssize_t)len) return 1;
    }
    long long t1 = now_us();
    FILE* times = fopen(argv[7], "w");
    if (!times) return 1;
    fprintf(times, "%lld\n", (t1 - t0) / n);
    return fclose(times) == 0 ? 0 : 1;
}
