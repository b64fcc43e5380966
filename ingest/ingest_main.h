#ifndef INGEST_INGEST_MAIN_H
#define INGEST_INGEST_MAIN_H

/* The whole program, for main.cpp and the tests: exit status. */
int ingest_main(int argc, char **argv);

#endif
