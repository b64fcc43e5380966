#ifndef PLAYLIST_PLAYOUT_MAIN_H
#define PLAYLIST_PLAYOUT_MAIN_H

/* The main of a playout program: the shared start-up, the program's record
 * built from the command line, its window's life and the end, each program
 * naming its own record's functions. */

#include "common/app_shell.h"
#include "common/opts_file.h"
#include "common/settings/settings_amap_load.h"
#include "playlist/playout.h"

template <class Instance> struct playout_program_t {
    const char *name;
    const char *version;
    Instance *(*create)(int argc, char **argv); /* never NULL */
    int (*init)(Instance *app);
    int (*release)(Instance *app);
    int (*destroy)(Instance **papp);
    void (*started)(Instance *app); /* NULL, or right after create */
    void (*ended)(Instance *app);   /* NULL, or after the window's life */
};

/* The start-up steps and the preview runtime; 1 (the exit status) when
 * TC_MODE is invalid, else 0. */
int playout_main_start(int *argc, char ***argv, const char *name, const char *version);

/* What the options ask of the process: preview debugging, one instance. */
void playout_main_options(const playout_t *app, const char *name);

/* Releases the preview runtime. */
void playout_main_end(void);

template <class Instance>
int playout_main(int argc, char **argv, const playout_program_t<Instance> &program)
{
    if (playout_main_start(&argc, &argv, program.name, program.version))
        return 1;

    Instance *app = program.create(argc, argv);
    /* A refused command line fails; one that asked for the usage does not. */
    int status = opts_exit_status();
    if (program.started)
        program.started(app);
    playout_main_options(app, program.name);

    /* The window's life hands one pointer to its steps: the program and
     * its record. */
    struct run_t {
        const playout_program_t<Instance> *program;
        Instance *app;
    } run = {&program, app};
    if (app->window)
        app_shell_run(
            app->window,
            [](void *r) {
                run_t *run = static_cast<run_t *>(r);
                int ret = run->program->init(run->app);
                settings_amap_load_tell(run->app->window);
                return ret;
            },
            [](void *r) {
                run_t *run = static_cast<run_t *>(r);
                return run->program->release(run->app);
            },
            &run);

    if (program.ended)
        program.ended(app);
    program.destroy(&app);
    playout_main_end();
    return status;
}

#endif
