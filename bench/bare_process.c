/* The floor for a process start: a C program, linked with nothing but libc,
 * that writes one line, or with a file's name, that file's bytes in one
 * write. The bench gives it the terminal program's first frame, so both
 * send the same bytes to the same pseudo-terminal. */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

static char bytes[1 << 20];

int main(int argc, char** argv) {
    ssize_t size = 0;
    if (argc < 2) {
        static const char line[] = "ready\n";
        return write(STDOUT_FILENO, line, sizeof line - 1) == sizeof line - 1 ? 0 : 1;
    }
    int fd = open(argv[1], O_RDONLY);
    if (fd < 0) return 1;
    for (ssize_t count; size < (ssize_t)sizeof bytes && (count = read(fd, bytes + size, sizeof bytes - size)) > 0;)
        size += count;
    close(fd);
    for (ssize_t at = 0, count; at < size; at += count)
        if ((count = write(STDOUT_FILENO, bytes + at, (size_t)(size - at))) <= 0) return 1;
    return 0;
}
