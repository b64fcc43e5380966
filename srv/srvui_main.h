#ifndef SRV_SRVUI_MAIN_H
#define SRV_SRVUI_MAIN_H

/* VeltroxSrvUI's whole run, from start-up to exit status. */
int srvui_main(int argc, char **argv);

#endif
