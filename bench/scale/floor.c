/* The least work each job of quillory-cli needs on the disk, to measure it against:
 *
 *   floor generate HISTORY.nml VOLUME_ROOT OUT_DIR   read the history once; for each play stat
 *        its file, make a link beside it and stat the link; write the mockup (the history
 *        with each key turned to its link's) and its sidecar (name, link, target per play)
 *        once, into OUT_DIR
 *   floor preview HISTORY.nml                         read the history once, print a name per play
 *   floor cleanup SIDECAR                             read the sidecar once; for each link lstat
 *        it and read where it leads; print both
 *
 * No checks, no names worth the word: only the reads, writes and system calls that no
 * implementation can do without. */
#define _GNU_SOURCE
#include <fcntl.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

static char* read_whole(const char* path, size_t* size) {
    const int fd = open(path, O_RDONLY);
    struct stat st;
    if (fd < 0 || fstat(fd, &st) != 0) { perror(path); exit(1); }
    char* bytes = malloc((size_t)st.st_size + 1);
    size_t got = 0;
    while (got < (size_t)st.st_size) {
        const ssize_t n = read(fd, bytes + got, (size_t)st.st_size - got);
        if (n <= 0) { perror(path); exit(1); }
        got += (size_t)n;
    }
    close(fd);
    bytes[got] = '\0';
    *size = got;
    return bytes;
}

static void write_whole(const char* path, const char* bytes, size_t size) {
    const int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) { perror(path); exit(1); }
    for (size_t done = 0; done < size;) {
        const ssize_t n = write(fd, bytes + done, size - done);
        if (n <= 0) { perror(path); exit(1); }
        done += (size_t)n;
    }
    if (close(fd) != 0) { perror(path); exit(1); }
}

/* A growing buffer. */
struct out { char* bytes; size_t size, cap; };
static void put(struct out* o, const char* s, size_t n) {
    if (o->size + n > o->cap) {
        o->cap = (o->size + n) * 2;
        o->bytes = realloc(o->bytes, o->cap);
    }
    memcpy(o->bytes + o->size, s, n);
    o->size += n;
}
static void puts_out(struct out* o, const char* s) { put(o, s, strlen(s)); }

static const char KEY_MARK[] = "<PRIMARYKEY TYPE=\"TRACK\" KEY=\"";

/* The next play's key after *at: its value's span [*start, *end), or 0 when there is none. */
static int next_key(const char** at, const char** start, const char** end) {
    const char* mark = strstr(*at, KEY_MARK);
    if (!mark) return 0;
    *start = mark + sizeof KEY_MARK - 1;
    *end = strchr(*start, '"');
    if (!*end) return 0;
    *at = *end;
    return 1;
}

/* A key's file under the volume root: pieces joined by "/", escapes decoded. */
static void path_of_key(const char* root, const char* start, const char* end, char* path) {
    size_t n = (size_t)snprintf(path, PATH_MAX, "%s/", root);
    static const struct { const char* escape; char plain; } ESCAPES[] = {
        {"&amp;", '&'}, {"&quot;", '"'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&apos;", '\''}};
    for (const char* p = start; p < end && n + 1 < PATH_MAX;) {
        if (p[0] == '/' && p + 1 < end && p[1] == ':') { path[n++] = '/'; p += 2; continue; }
        int decoded = 0;
        for (size_t e = 0; e < sizeof ESCAPES / sizeof ESCAPES[0] && !decoded; ++e) {
            const size_t len = strlen(ESCAPES[e].escape);
            if ((size_t)(end - p) >= len && memcmp(p, ESCAPES[e].escape, len) == 0) {
                path[n++] = ESCAPES[e].plain;
                p += len;
                decoded = 1;
            }
        }
        if (!decoded) path[n++] = *p++;
    }
    path[n] = '\0';
}

static int generate(const char* history, const char* root, const char* out_dir) {
    size_t size;
    const char* bytes = read_whole(history, &size);
    /* The mockup is about the history's size: one allocation, not a doubling. */
    struct out mockup = {malloc(size + size / 4), 0, size + size / 4}, sidecar = {0};
    const char *at = bytes, *copied = bytes, *start, *end;
    char target[PATH_MAX], link[PATH_MAX + 32], name[64];
    struct stat st;
    for (int k = 0; next_key(&at, &start, &end); ++k) {
        path_of_key(root, start, end, target);
        if (stat(target, &st) != 0) { perror(target); return 1; }
        /* The link beside its file; the key keeps the file's folders and names the link. */
        const char* file_in_key = start;
        for (const char* p = start; p + 1 < end; ++p)
            if (p[0] == '/' && p[1] == ':') file_in_key = p + 2;
        const char* file_in_path = strrchr(target, '/') + 1;
        snprintf(name, sizeof name, "Floor %d - Play %d.mp3", k, k);
        snprintf(link, sizeof link, "%.*s%s", (int)(file_in_path - target), target, name);
        if (symlink(target, link) != 0 || stat(link, &st) != 0) { perror(link); return 1; }
        put(&mockup, copied, (size_t)(file_in_key - copied));
        puts_out(&mockup, name);
        copied = end;
        puts_out(&sidecar, name);
        puts_out(&sidecar, "\t");
        puts_out(&sidecar, link);
        puts_out(&sidecar, "\t");
        puts_out(&sidecar, target);
        puts_out(&sidecar, "\n");
    }
    put(&mockup, copied, (size_t)(bytes + size - copied));
    char path[PATH_MAX];
    snprintf(path, sizeof path, "%s/mockup.nml", out_dir);
    write_whole(path, mockup.bytes, mockup.size);
    snprintf(path, sizeof path, "%s/mockup.sidecar", out_dir);
    write_whole(path, sidecar.bytes, sidecar.size);
    printf("%s/mockup.nml\n", out_dir);
    return 0;
}

static int preview(const char* history) {
    size_t size;
    const char* bytes = read_whole(history, &size);
    const char *at = bytes, *start, *end;
    for (int k = 0; next_key(&at, &start, &end); ++k) printf("Floor %d - Play %d\n", k, k);
    return 0;
}

static int cleanup(const char* sidecar) {
    size_t size;
    char* bytes = read_whole(sidecar, &size);
    char target[PATH_MAX];
    struct stat st;
    for (char* line = bytes; line < bytes + size;) {
        char* eol = strchr(line, '\n');
        if (!eol) break;
        *eol = '\0';
        char* link = strchr(line, '\t');
        if (!link) break;
        ++link;
        char* tab = strchr(link, '\t');
        if (tab) *tab = '\0';
        const ssize_t n = lstat(link, &st) == 0 ? readlink(link, target, sizeof target - 1) : -1;
        if (n < 0) { perror(link); return 1; }
        target[n] = '\0';
        printf("  %s -> %s\n", link, target);
        line = eol + 1;
    }
    return 0;
}

int main(int argc, char** argv) {
    if (argc == 5 && strcmp(argv[1], "generate") == 0) return generate(argv[2], argv[3], argv[4]);
    if (argc == 3 && strcmp(argv[1], "preview") == 0) return preview(argv[2]);
    if (argc == 3 && strcmp(argv[1], "cleanup") == 0) return cleanup(argv[2]);
    fprintf(stderr, "usage: floor generate HISTORY.nml VOLUME_ROOT OUT_DIR | preview HISTORY.nml | cleanup SIDECAR\n");
    return 2;
}
