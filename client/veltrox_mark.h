#ifndef VELTROX_MARK_H
#define VELTROX_MARK_H

/* Servers that stopped answering. A call that times out marks its server
 * (the HOST:PORT of its URL) as not answering. Until a call to that server
 * is answered again, a call to it from a thread that must never wait (the
 * GTK thread, or any thread once the program closes) fails at once with the
 * time-out's code and text, so a sequence of calls costs one time-out, not
 * one per call. A mark expires: VELTROX_MARK_EXPIRY_MS after the server was
 * last left unanswered, the next call from such a thread is tried again, so
 * a server that nothing polls is reached once it answers. Status polls give
 * up sooner than other calls, so a hung server shows offline soon. */

#include <xmlrpc-c/base.h>

/* How long a status poll waits for its answer. */
#define VELTROX_POLL_TIMEOUT_MS 3000

/* How long a mark refuses calls before the next one is tried. A polled
 * server that stays hung is left unanswered again every poll time-out and
 * pause (about 4 s), so its mark never expires while it hangs. */
#define VELTROX_MARK_EXPIRY_MS 10000

/* The calling thread's calls are status polls: they wait at most
 * VELTROX_POLL_TIMEOUT_MS, still reach a marked server, and clear its mark
 * when answered. */
void veltrox_thread_polls(void);

/* The calling thread's calls are plain ones again: the call time-out, as a
 * poll thread's occasional long call (a whole listing) needs. */
void veltrox_thread_calls(void);

/* The calling thread must never wait on a marked server (the window's
 * thread, as recorded by the platform, never does). */
void veltrox_thread_never_waits(void);

/* Non-zero when the calling thread's last server call got no answer: it
 * timed out, was refused, reset or broken, or its server is marked. A
 * server's own refusal (a fault or a negative result) is an answer. */
int veltrox_unanswered(void);

/* The calling thread takes over the word of veltrox_unanswered from a call
 * another thread made for it (a busy run's worker): 0 or non-zero. */
void veltrox_unanswered_carry(int unanswered);

/* 0 while the server of `url` is marked as not answering, else 1. */
int veltrox_server_answering(const char *url);

/* The program closes: calls in progress or to come give up `grace_ms` from
 * now, and calls to a marked server fail at once on every thread. */
void veltrox_closing(int grace_ms);

/* Test hooks: the time-out of calls other than polls and the expiry of a
 * mark (0: the defaults), and every mark and the closing state forgotten. */
void veltrox_call_timeout_set(int timeout_ms);
void veltrox_mark_expiry_set(int expiry_ms);
void veltrox_marks_clear(void);

/* For the call layer. Before a call: non-zero (with the time-out's fault in
 * envP) when the call must fail at once; otherwise the call's time-out in
 * *timeout_ms. After it: what the exchange's transport did (curl's code, 0
 * when the server answered) marks, clears or leaves the server's mark. */
int veltrox_mark_refuses(xmlrpc_env *envP, const char *url, int *timeout_ms);
void veltrox_mark_note(const char *url, int transport_failure, const xmlrpc_env *envP);

#endif
