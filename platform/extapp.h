#ifndef VELTROX_PLATFORM_EXTAPP_H
#define VELTROX_PLATFORM_EXTAPP_H

/* Runs an external program once and waits for its end. The program gets the
 * argument vector exactly as given (no shell, no quoting); each of its
 * standard streams is either this process's own or a pipe served by a
 * callback on a thread of its own. The child keeps no descriptor but 0-2.
 *
 *     ext_app_ctx *ctx = extapp_create("ffmpeg", args, NULL, NULL, NULL, NULL,
 *                                      on_stderr, &tail);
 *     int code = extapp_exec(ctx, 0);      exit code, or a negative error
 *     extapp_destroy(ctx);
 */

/* A stream callback, called on the stream's own thread.
 * - The child's standard output or error: called with each block read (size
 *   bytes at buffer); a negative return stops reading and closes the pipe.
 *   The stream is read to its end otherwise, so the child never blocks on it.
 * - The child's standard input: called with size 4096 and an empty buffer;
 *   returns how many bytes it put there. 0 or a negative return ends the
 *   input (the child reads end of file). */
typedef int (*extapp_stdio_proc)(void *cookie, int size, void *buffer);

/* Given as a stream's callback, connects that stream to /dev/null instead
 * of a pipe: no thread, nothing read or written. */
int extapp_stdio_null(void *cookie, int size, void *buffer);

typedef struct ext_app_ctx ext_app_ctx;

/* A context for one run of appname (looked up in PATH when it holds no "/")
 * with the NULL-terminated args after it. A NULL callback leaves the stream
 * this process's own. NULL when appname is NULL or memory runs out. */
ext_app_ctx *extapp_create(const char *appname, const char *const *args,
                           extapp_stdio_proc stdin_proc, void *stdin_cookie,
                           extapp_stdio_proc stdout_proc, void *stdout_cookie,
                           extapp_stdio_proc stderr_proc, void *stderr_cookie);

/* Starts the program once the stream threads are ready and polls for its
 * end every 40 ms. limit > 0: a run still going after that many whole
 * seconds is killed (its process group) and -2 is returned. Returns the exit code (128 + n for
 * a program ended by signal n), a negated errno when it cannot start (-2 for
 * a program that is not found), -125 when a stop was asked before the
 * start, -16 while another run of ctx is under way, -1 for NULL. All threads
 * and pipes of the run are gone when it returns; the callbacks and cookies
 * must live until then. */
int extapp_exec(ext_app_ctx *ctx, int limit);

/* From any thread: ends the run of ctx (or the one about to start) with
 * SIGTERM, then SIGKILL when it still runs grace_ms later. The program runs
 * in a process group of its own, and the signals go to the whole group, so
 * what a wrapper started ends with it. extapp_exec returns the program's
 * exit code as usual. Returns 0, or -1 for NULL. */
int extapp_stop(ext_app_ctx *ctx, int grace_ms);

/* The command line as text, for the log only: appname and the arguments
 * joined by spaces, those with a space in double quotes. */
const char *extapp_cmdline(const ext_app_ctx *ctx);

/* The last exit code, or the errno of a failed start. */
int extapp_err(const ext_app_ctx *ctx);

/* Frees a context that no run uses any more. 0, or -1 for NULL. */
int extapp_destroy(ext_app_ctx *ctx);

/* One call with no redirection: cmdline is split into arguments by GLib's
 * rules for shell words (quotes and backslashes, no expansion; no shell
 * runs). The program is appname when given, else the first word looked up
 * in PATH. Returns the exit code, -2 when the limit ended it, -1 when it
 * cannot be started. */
int extapp(const char *appname, const char *cmdline, int limit);

/* 1 when str holds a space: the command-line text quotes it. */
int req_quote(const char *str);

#endif
