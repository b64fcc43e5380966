#ifndef SRV_INSTANCE_OPT_H
#define SRV_INSTANCE_OPT_H

/* VeltroxSrvUI's command line: "--io", "--io-preview" (HOST:PORT),
 * "--show-console" and "--title", then option files. */

#include "srv/srvui_app.h"

/* Parses the command line, then the option files it names, into app.
 * Returns 0, or the number of failures. */
int instance_opt(int argc, char **argv, instance_t *app);
/* The option-file callback: instance_opt again. */
int opts_from_file_cb(int argc, char **argv, void *app);
void instance_usage(void);

/* The NDI source of the channel at "--io" HOST:PORT: the host part and
 * "VeltroxIO_<PORT>"; without a ":" the whole text is the host and the name
 * is empty. */
void instance_preview_source(const char *hostport, char *host, size_t host_size, char *name,
                             size_t name_size);

#endif
