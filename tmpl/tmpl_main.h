#ifndef TMPL_MAIN_H
#define TMPL_MAIN_H

/* VeltroxTmplUI's whole run, from start-up to exit status. */
int tmpl_main(int argc, char **argv);

#endif
