/*
 * Tests the G_IDLE_WRAP hand-off: each G_IDLE_WRAP(f) line generates a G_IDLE_WRAP_RUN_f that a
 * worker calls and that returns only after f has run on the GTK thread. The arguments travel as
 * pointer-sized slots in a G_IDLE_WRAP_t; the generated idle callback reads them back and makes
 * the call, and its destroy callback posts the semaphore the worker waits on. record_call takes
 * one argument of each kind a slot carries and stores them, so a test can compare them with what
 * was sent. The test's thread plays the GTK thread and runs the main loop only while a test pumps
 * it.
 */
#include "common/ui_g_idle_wrap.h"
#include "common/ui_gtk_thread.h"
#include "tests/support/gui_harness.h"
#include "tests/support/hang_guard.h"

#include <gtest/gtest.h>

#include <limits.h>
#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <thread>

namespace {

// One negative and one positive value, so an enum sent through a slot must keep its sign.
enum test_mode { MODE_LOW = -7, MODE_HIGH = 3 };
typedef int (*pick_fn)(int);

int twice(int v)
{
    return 2 * v;
}

struct call_record {
    int runs = 0;
    std::thread::id thread;
    int neg = 0;
    unsigned short small = 0;
    const char *text = nullptr;
    pick_fn fn = nullptr;
    test_mode mode = MODE_HIGH;
    gboolean flag = FALSE;
    long big = 0;
};

/* Eight parameters of every kind a slot carries; the result is dropped. */
int record_call(call_record *rec, int neg, unsigned short small, const char *text, pick_fn fn,
                test_mode mode, gboolean flag, long big)
{
    rec->runs++;
    rec->thread = std::this_thread::get_id();
    rec->neg = neg;
    rec->small = small;
    rec->text = text;
    rec->fn = fn;
    rec->mode = mode;
    rec->flag = flag;
    rec->big = big;
    // The wrapper drops this result; only the stored fields are checked.
    return 42;
}

// Each line generates the RUN, idle callback and destroy callback used below.
G_IDLE_WRAP(record_call)
G_IDLE_WRAP(gtk_label_set_text)

/* What does not fit a slot is refused when the wrapper is generated. */
static_assert(!ui_g_idle_wrap_detail::fits_slot<double>(), "a double needs more than a slot");
// These checks are made at compile time, so a wrapper for a function with an unfitting parameter
// would not build.
static_assert(!ui_g_idle_wrap_detail::fits_slot<int &>(), "a reference is not a value");
static_assert(ui_g_idle_wrap_detail::fits_slot<const char *>(), "");
static_assert(ui_g_idle_wrap_detail::fits_slot<test_mode>(), "");

void expect_all_arguments(const call_record &rec)
{
    EXPECT_EQ(rec.neg, -5);
    EXPECT_EQ(rec.small, 65535);
    EXPECT_STREQ(rec.text, "text");
    ASSERT_EQ(rec.fn, &twice);
    EXPECT_EQ(rec.fn(21), 42);
    EXPECT_EQ(rec.mode, MODE_LOW);
    EXPECT_EQ(rec.flag, TRUE);
    // LONG_MIN checks that a long's full width survives its slot.
    EXPECT_EQ(rec.big, LONG_MIN);
}

/* A worker that hands one call to the test's thread, which plays the GTK
 * thread and runs the main loop only when the test pumps. */
struct worker {
    // Set when the thread begins, so a test can wait until a thread exists before signalling it.
    std::atomic<bool> started{false};
    std::atomic<bool> done{false};
    std::thread th;

    template <typename F>
    explicit worker(F body)
        : th([this, body] {
              started = true;
              body();
              done = true;
          })
    {
    }

    /* Lets the hand-off run, then joins. */
    bool finish()
    {
        // The hand-off runs only while the main loop is pumped here; the join is guarded in case
        // the worker never returns.
        bool ok = gui_pump_until([this] { return done.load(); }, 5000);
        hang_guard guard("the worker's hand-off", 5000);
        th.join();
        return ok;
    }
};

class HandOff : public ::testing::Test {
protected:
    void SetUp() override
    {
        gui_harness_init();
        ui_gtk_thread_init();
    }
};

TEST_F(HandOff, WorkerRunsTheFunctionOnTheGtkThreadWithItsArguments)
{
    call_record rec;
    worker w([&rec] {
        // Extreme values: 65535 fills an unsigned short, and -5 and LONG_MIN test sign extension.
        G_IDLE_WRAP_RUN_record_call(&rec, -5, (unsigned short)65535, "text", twice, MODE_LOW, TRUE,
                                    LONG_MIN);
        /* Returned only after the call: the record is complete here. */
        EXPECT_EQ(rec.runs, 1);
    });

    ASSERT_TRUE(w.finish());
    EXPECT_EQ(rec.runs, 1);
    // The call ran on the test's thread, which is the GTK thread.
    EXPECT_EQ(rec.thread, std::this_thread::get_id());
    expect_all_arguments(rec);
}

TEST_F(HandOff, WorkerRunsGtkFunctions)
{
    GtkWidget *label = gtk_label_new("before");
    // Sunk so the label has an owner without a window and lasts until the final unref.
    g_object_ref_sink(label);

    worker w([label] { G_IDLE_WRAP_RUN_gtk_label_set_text(GTK_LABEL(label), "from the worker"); });

    ASSERT_TRUE(w.finish());
    EXPECT_STREQ(gtk_label_get_text(GTK_LABEL(label)), "from the worker");
    g_object_unref(label);
}

TEST_F(HandOff, OnTheGtkThreadItRunsDirectly)
{
    call_record rec;
    {
        hang_guard guard("a hand-off made on the GTK thread", 3000);
        // On the GTK thread the RUN form calls the function directly; a hand-off would wait on
        // itself and hang.
        G_IDLE_WRAP_RUN_record_call(&rec, -5, (unsigned short)65535, "text", twice, MODE_LOW, TRUE,
                                    LONG_MIN);
    }
    EXPECT_EQ(rec.runs, 1);
    EXPECT_EQ(rec.thread, std::this_thread::get_id());
    expect_all_arguments(rec);
}

void on_signal(int)
{
}

TEST_F(HandOff, SignalsDoNotEndTheWorkersWait)
{
    struct sigaction sa = {}, old = {};
    sa.sa_handler = on_signal; /* no SA_RESTART: sem_wait fails with EINTR */
    sigemptyset(&sa.sa_mask);
    ASSERT_EQ(sigaction(SIGUSR1, &sa, &old), 0);

    call_record rec;
    worker w([&rec] {
        G_IDLE_WRAP_RUN_record_call(&rec, -5, (unsigned short)65535, "text", twice, MODE_LOW, TRUE,
                                    LONG_MIN);
    });
    // Signals are sent only once the worker thread is running.
    while (!w.started)
        std::this_thread::yield();

    /* The main loop is not run meanwhile, so the call cannot have happened. */
    for (int i = 0; i < 20; i++) {
        // Each signal would interrupt a wait that is not retried; the worker must keep waiting
        // anyway.
        pthread_kill(w.th.native_handle(), SIGUSR1);
        g_usleep(10000);
    }
    EXPECT_FALSE(w.done);
    // Without pumping the call cannot run, so the worker is still blocked after twenty signals.
    EXPECT_EQ(rec.runs, 0);

    ASSERT_TRUE(w.finish());
    EXPECT_EQ(rec.runs, 1);
    sigaction(SIGUSR1, &old, NULL);
}

TEST_F(HandOff, GeneratedPairReadsTheSlotsAndPostsTheSemaphore)
{
    call_record rec;
    // Zeroed and filled by hand as the RUN form would fill it, so the generated pair is tested on
    // its own.
    G_IDLE_WRAP_t w = {};
    w.args[0] = &rec;
    w.args[1] = (void *)(intptr_t)-5; /* ints travel sign-extended */
    w.args[2] = (void *)(intptr_t)65535;
    w.args[3] = (void *)"text";
    w.args[4] = (void *)twice;
    w.args[5] = (void *)(intptr_t)MODE_LOW;
    w.args[6] = (void *)(intptr_t)TRUE;
    w.args[7] = (void *)(intptr_t)LONG_MIN;
    ASSERT_EQ(sem_init(&w.sem, 0, 0), 0);

    // FALSE removes the idle source, so the call is made only once.
    EXPECT_EQ(G_IDLE_WRAP_record_call(&w), FALSE) << "the idle source must run once";
    expect_all_arguments(rec);

    // The callback alone does not post the semaphore; only the destroy callback does, which is
    // what wakes the waiting worker.
    EXPECT_NE(sem_trywait(&w.sem), 0);
    G_IDLE_WRAP_DESTROY_CB_record_call(&w);
    EXPECT_EQ(sem_trywait(&w.sem), 0);
    sem_destroy(&w.sem);
}

} // namespace
