#include "player2/playlist_ply.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "client/strl.h"
#include "player2/instance.h"
#include "player2/playlist_model.h"

/* The reader appends while the playlist holds fewer items than this. */
#define PLAYLIST_LOAD_LIMIT (PLAYLIST_MAX_ITEMS - 1)

static int report(char *err_buf, size_t err_len, int err)
{
    snprintf(err_buf, err_len, "%s", strerror(err));
    return -err;
}

/* Load */

static void normalise(veltroxbox_event_t *e)
{
    e->start_type = playlist_start_to_start_type(playlist_start_type_to_start(e->start_type));
    if (e->dst[0] < 'A' || e->dst[0] > 'F')
        strlcpy(e->dst, "A", sizeof(e->dst));
}

int playlist_load_ply(instance_t *app, const char *filename, char *err_buf, size_t err_len)
{
    FILE *f = fopen(filename, "r");
    if (!f) {
        int err = errno;
        snprintf(err_buf, err_len, "Failed to open file [%s], error: %s", filename, strerror(err));
        return -err;
    }

    std::vector<veltroxbox_event_t *> events;
    char *line = NULL;
    size_t cap = 0;
    while (events.size() < PLAYLIST_MAX_ITEMS && getline(&line, &cap, f) >= 0) {
        line[strcspn(line, "\n")] = 0;
        line[strcspn(line, "\r")] = 0;
        if (!line[0] || line[0] == '#')
            continue;

        veltroxbox_event_t *e = veltroxbox_event_create_from_string(line, NULL, 0);
        if (!e)
            continue;
        normalise(e);
        events.push_back(e);
    }
    int err = errno;
    // A read that stops short of the end is a failure, not a shorter playlist.
    bool failed = events.size() < PLAYLIST_MAX_ITEMS && !feof(f);
    free(line);
    fclose(f);

    if (failed) {
        for (veltroxbox_event_t *&e : events)
            veltroxbox_event_destroy(&e);
        snprintf(err_buf, err_len, "Failed to read file [%s], error: %s", filename, strerror(err));
        return -err;
    }

    playlist_lock_guard lock(app, false);
    for (veltroxbox_event_t *&e : events) {
        if (app->playlist.count < PLAYLIST_LOAD_LIMIT)
            app->playlist.item[app->playlist.count++] = playlist_item_t{e, 0, 0, 0};
        else
            veltroxbox_event_destroy(&e);
    }
    app->playlist.ver_curr++;
    return 0;
}

/* Save */

/* A new file beside target that nobody else writes; its name goes to tmp. */
static int create_beside(const std::string &target, std::string &tmp)
{
    for (int n = 0; n < 100; n++) {
        tmp = target + "." + std::to_string(getpid()) + "." + std::to_string(n) + ".tmp";
        int fd = open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    errno = EEXIST;
    return -1;
}

/* Writes every item's line; returns 0, -12 without memory, or a negated
 * errno of the write. */
static int write_items(instance_t *app, FILE *f)
{
    for (int i = 0; i < app->playlist.count; i++) {
        const veltroxbox_event_t *e = app->playlist.item[i].event;
        char *text = veltroxbox_event_compose_string(e, NULL);
        if (!text)
            return -12;
        bool ok = fputs(text, f) >= 0 && fputc('\t', f) != EOF && fputs(e->dst, f) >= 0 &&
                  fputc('\n', f) != EOF;
        int err = errno;
        free(text);
        if (!ok)
            return -err;
    }
    return 0;
}

/* Writes and closes f, reporting the first failure of either. */
static int write_and_close(instance_t *app, FILE *f, bool sync, char *err_buf, size_t err_len)
{
    int r = write_items(app, f);
    if (r == 0 && fflush(f) != 0)
        r = -errno;
    if (r == 0 && sync && fsync(fileno(f)) != 0)
        r = -errno;
    if (fclose(f) != 0 && r == 0)
        r = -errno;

    if (r == -12)
        snprintf(err_buf, err_len, "Not enough memory");
    else if (r < 0)
        report(err_buf, err_len, -r);
    return r;
}

int playlist_save_ply(instance_t *app, const char *filename, char *err_buf, size_t err_len)
{
    // Save through a link into the file it names, as writing in place would.
    std::string target = filename;
    if (char *real = realpath(filename, NULL)) {
        target = real;
        free(real);
    }

    // A device or pipe is written as it is: there is no file to keep.
    struct stat st;
    bool exists = stat(target.c_str(), &st) == 0;
    if (exists && !S_ISREG(st.st_mode)) {
        FILE *f = fopen(target.c_str(), "w");
        if (!f)
            return report(err_buf, err_len, errno);
        return write_and_close(app, f, false, err_buf, err_len);
    }

    std::string tmp;
    int fd = create_beside(target, tmp);
    if (fd < 0)
        return report(err_buf, err_len, errno);
    if (exists)
        fchmod(fd, st.st_mode & 07777);

    FILE *f = fdopen(fd, "w");
    if (!f) {
        int err = errno;
        close(fd);
        unlink(tmp.c_str());
        return report(err_buf, err_len, err);
    }

    int r = write_and_close(app, f, true, err_buf, err_len);
    if (r == 0 && rename(tmp.c_str(), target.c_str()) != 0)
        r = report(err_buf, err_len, errno);
    if (r != 0)
        unlink(tmp.c_str());
    return r;
}
