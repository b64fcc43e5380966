#ifndef PLAYLIST_PRINT2TAPE_DECK_H
#define PLAYLIST_PRINT2TAPE_DECK_H

/* The deck commands a print relies on (STOP, REWIND, the presets): each is
 * done only on the deck's own ACK, since where the tape records follows
 * from them. One the deck gave no reply to is sent again, every poll,
 * while the deck has its time to answer (a reply lost on the line ends no
 * print; each of these may be repeated); a refusal is final. */

#include <stddef.h>

#include "common/vtr/vtr_srv.h"

/* Sends cmd (with arg) until the deck answers or answer_ms have passed,
 * poll_ms apart. 0 on its ACK, -EPERM when refused (a NAK or any other
 * answer), -EIO when never answered. */
int print2tape_deck_cmd(vtr_srv_t *vtr, int cmd, int arg, int answer_ms, int poll_ms);

/* The status that ends a print on a result of print2tape_deck_cmd other
 * than 0: "ERROR: VTR refused REWIND", "ERROR: VTR did not answer REWIND"
 * (translated). */
void print2tape_deck_text(int result, int cmd, char *text, size_t size);

#endif
