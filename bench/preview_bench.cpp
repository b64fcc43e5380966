/* Figures of the NDI preview:
 *   qpm ns_per_sample=X realtime_ratio=R
 *     eight type-10 meters fed 48 kHz samples (best of three runs); R is
 *     the time spent per second of sound.
 *   ndi_receive seconds=S cpu_ratio=C copies=N
 *     a preview receiving the fake runtime's 1080p50 picture and eight
 *     channels of 48 kHz sound for S seconds; C is the receive thread's CPU
 *     time per second, N the frames given back that the runtime never handed
 *     out (a copy made on the way).
 * Needs an X display for the second figure. */

#include "common/veltrox_io_preview/qpm.h"
#include "common/veltrox_io_preview/veltrox_io_preview.h"
#include "common/veltrox_io_preview/veltrox_io_preview_priv.h"
#include "tests/support/audio_capture.h"
#include "tests/support/ndi_fake_control.h"

#include <gtk/gtk.h>
#include <math.h>
#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

namespace {

double seconds_of(clockid_t clock)
{
    struct timespec ts;
    clock_gettime(clock, &ts);
    return ts.tv_sec + ts.tv_nsec / 1e9;
}

void bench_qpm(void)
{
    const int meters = 8, rate = 48000, seconds = 10;
    void *qpm[meters];
    for (int j = 0; j < meters; j++)
        qpm_create(10, &qpm[j]);

    /* A 1 kHz sine, computed outside the timing. */
    double sine[48];
    for (int i = 0; i < 48; i++)
        sine[i] = sin(2 * M_PI * i / 48);

    /* The best of three runs: the least disturbed by other work. */
    double elapsed = INFINITY;
    for (int run = 0; run < 3; run++) {
        double start = seconds_of(CLOCK_MONOTONIC);
        for (int i = 0; i < rate * seconds; i++)
            for (int j = 0; j < meters; j++)
                qpm_sample(qpm[j], sine[i % 48], 1.0 / rate);
        elapsed = fmin(elapsed, seconds_of(CLOCK_MONOTONIC) - start);
    }

    double level = 0;
    qpm_value_curr(qpm[0], 1.0, &level);
    for (int j = 0; j < meters; j++)
        qpm_release(&qpm[j]);
    printf("qpm ns_per_sample=%.2f realtime_ratio=%.5f\n",
           elapsed * 1e9 / ((double)rate * seconds * meters), elapsed / seconds);
    fprintf(stderr, "(last level %.2f dB)\n", level);
}

gboolean quit_loop(gpointer)
{
    gtk_main_quit();
    return FALSE;
}

void bench_receive(int seconds)
{
    setenv(PLATFORM_NDI_ENV, ndi_fake_dir().c_str(), 1);
    audio_capture sink; /* keeps the figures free of the sound server */
    if (veltrox_io_preview_init() != 0) {
        printf("ndi_receive skipped: the fake runtime did not load\n");
        return;
    }
    ndi_fake().reset();
    ndi_fake().add_source("BENCH (CH1)", "127.0.0.1:5961");

    GtkWidget *window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    GtkWidget *preview = veltrox_io_preview_create("127.0.0.1", "CH1", 480, 270);
    gtk_container_add(GTK_CONTAINER(window), preview);
    gtk_widget_show_all(window);
    veltrox_io_preview_t *ctx =
        (veltrox_io_preview_t *)g_object_get_data(G_OBJECT(preview), VELTROX_IO_PREVIEW_KEY);

    clockid_t thread_clock;
    pthread_getcpuclockid(ctx->ndi_thread, &thread_clock);
    ndi_fake().stream(50, 1920, 1080, 8);
    double wall0 = seconds_of(CLOCK_MONOTONIC), cpu0 = seconds_of(thread_clock);
    g_timeout_add(seconds * 1000, quit_loop, NULL);
    gtk_main();
    double wall = seconds_of(CLOCK_MONOTONIC) - wall0, cpu = seconds_of(thread_clock) - cpu0;

    gtk_widget_destroy(window);
    ndi_fake_stats_t st = ndi_fake().stats();
    veltrox_io_preview_release();
    printf("ndi_receive seconds=%.1f cpu_ratio=%.4f copies=%d\n", wall, cpu / wall,
           st.video_foreign_freed);
    fprintf(stderr, "(video frames %d given back %d, audio frames %d)\n", st.video_out,
            st.video_freed, st.audio_out);
}

} // namespace

int main(int argc, char **argv)
{
    bench_qpm();
    if (!gtk_init_check(&argc, &argv)) {
        printf("ndi_receive skipped: no X display\n");
        return 0;
    }
    bench_receive(argc > 1 ? atoi(argv[1]) : 5);
    return 0;
}
